#include <gtest/gtest.h>

#include <map>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

struct Category {
  const char* button;
  const char* item_letter;  // item names: "C" + doll letter + this + choice
  const char* part;         // sprite names: doll letter + this + choice
  int child;                // the doll part
  const char* back_part;    // hair: the back hair follows
  const char* fx;
  state::Choice state::Outfit::*choice;
  const char* default_sprite;  // nullptr: taking it off hides the part
  const char* default_back;
  bool shows_done;  // putting it on switches the Done button on
};

const Category kCategories[] = {
    {"DressBtn", "D", "Dress", 1, nullptr, "Dress_fx", &state::Outfit::dress, "DeDress", nullptr, true},
    {"HairBtn", "H", "Hair", 2, "BHair", "Hair_fx", &state::Outfit::hair, "DeHair", "DeBHair", true},
    {"ChainBtn", "C", "Chain", 5, nullptr, "Nex_fx", &state::Outfit::necklace, nullptr, nullptr, true},
    {"StudBtn", "S", "Stud", 4, nullptr, "Earing_fx", &state::Outfit::earrings, nullptr, nullptr, false},
};

std::string item(const DollCase& d, const Category& c, int choice) {
  return std::string("C") + d.letter + c.item_letter + std::to_string(choice);
}
std::string worn(const DollCase& d, const char* part, int choice) {
  return std::string(d.letter) + part + std::to_string(choice);
}

// Put on, swap, take off, put back on: the doll's parts, the effect, the game state and the Done button.
TEST(DressUpItems, EachCategoryPutsOnSwapsAndTakesOff) {
  for (const DollCase& d : kDolls) {
    for (const Category& c : kCategories) {
      SCOPED_TRACE(std::string(d.scene) + " " + c.button);
      Harness h({.scene = d.scene});
      dress::open(h, d);
      h.tap(c.button);
      h.advance(1);
      const eng::Obj front = dress::part(h, d, c.child);
      const eng::Obj back = dress::part(h, d, 3);
      const state::Choice& choice = dress::outfit(h, d).*c.choice;
      EXPECT_FALSE(h.obj("DoneBtn").active());

      auto expect_wearing = [&](int n) {
        EXPECT_TRUE(front.active());
        EXPECT_EQ(front.sprite_name(), worn(d, c.part, n));
        if (c.back_part) { EXPECT_EQ(back.sprite_name(), worn(d, c.back_part, n)); }
        EXPECT_EQ(choice, n);
        EXPECT_EQ(h.count_named(c.fx), 1);
        EXPECT_EQ(h.obj("DoneBtn").active(), c.shows_done);
      };

      h.tap(item(d, c, 2));
      expect_wearing(2);
      h.advance(1);
      EXPECT_EQ(h.count_named(c.fx), 0);  // the clone removed itself

      h.tap(item(d, c, 3));
      expect_wearing(3);
      h.advance(1);

      // The worn item again: off.
      const std::size_t m = h.mark();
      h.tap(item(d, c, 3));
      EXPECT_EQ(choice, std::nullopt);
      if (c.default_sprite) {
        EXPECT_TRUE(front.active());
        EXPECT_EQ(front.sprite_name(), std::string(d.letter) + c.default_sprite);
        if (c.back_part) { EXPECT_EQ(back.sprite_name(), std::string(d.letter) + c.default_back); }
        EXPECT_EQ(h.count_named(c.fx), 0);
      } else {
        EXPECT_FALSE(front.active());
        EXPECT_EQ(front.sprite_name(), worn(d, c.part, 3));
        EXPECT_EQ(h.count_named(c.fx), 1);  // necklaces and earrings sparkle both ways
      }
      EXPECT_EQ(h.obj("DoneBtn").active(), c.shows_done);
      EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
      h.advance(1);

      h.tap(item(d, c, 3));
      expect_wearing(3);
    }
  }
}

// The Done button's one difference between the dolls shows when the first tap takes off what the scene put on.
TEST(DressUpItems, TakingOffWhatTheSceneDressedShowsDoneOnlyForElsa) {
  for (const DollCase& d : kDolls) {
    for (const Category& c : {kCategories[0], kCategories[1]}) {
      SCOPED_TRACE(std::string(d.scene) + " " + c.button);
      // A copy of the doll's scene in which the doll wears item 4 of the category from the start.
      const std::string base = std::string(d.folder) + "/" + d.letter;
      std::map<std::string, nlohmann::json> sprites{
          {std::string(d.letter) + c.part, {{"sprite", {{"path", base + c.part + "4"}}}}}};
      if (c.back_part)
        sprites[std::string(d.letter) + c.back_part] = {{"sprite", {{"path", base + c.back_part + "4"}}}};
      const std::string root = dress::scene_copy(d, "Dressed", sprites);
      Harness h({.scene = std::string(d.scene) + "Dressed", .extra_roots = {root}});
      dress::open(h, d);
      ASSERT_EQ(dress::part(h, d, c.child).sprite_name(), worn(d, c.part, 4));
      EXPECT_EQ(dress::outfit(h, d).*c.choice, std::nullopt);  // the game state knows nothing of the scene's look
      h.tap(c.button);
      h.advance(1);
      if (c.child == 1) h.tap("Next");  // dress 4 is on page 2

      h.tap(item(d, c, 4));
      EXPECT_EQ(dress::part(h, d, c.child).sprite_name(), std::string(d.letter) + c.default_sprite);
      if (c.back_part) { EXPECT_EQ(dress::part(h, d, 3).sprite_name(), std::string(d.letter) + c.default_back); }
      EXPECT_EQ(dress::outfit(h, d).*c.choice, std::nullopt);
      EXPECT_EQ(h.count_named(c.fx), 0);
      EXPECT_EQ(h.obj("DoneBtn").active(), d.take_off_shows_done);
    }
  }
}

// The scene keeps a necklace and earrings sprite on the hidden parts: tapping that very item shows it.
TEST(DressUpItems, NecklaceAndEarringsShowWhenThePartIsOffEvenForTheSameItem) {
  for (const DollCase& d : kDolls) {
    for (const Category& c : {kCategories[2], kCategories[3]}) {
      SCOPED_TRACE(std::string(d.scene) + " " + c.button);
      Harness h({.scene = d.scene});
      dress::open(h, d);
      h.tap(c.button);
      const eng::Obj p = dress::part(h, d, c.child);
      ASSERT_FALSE(p.active());
      ASSERT_EQ(p.sprite_name(), worn(d, c.part, 1));
      h.tap(item(d, c, 1));
      EXPECT_TRUE(p.active());
      EXPECT_EQ(p.sprite_name(), worn(d, c.part, 1));
      EXPECT_EQ(dress::outfit(h, d).*c.choice, 1);
      EXPECT_EQ(h.count_named(c.fx), 1);
      EXPECT_EQ(h.obj("DoneBtn").active(), c.shows_done);
    }
  }
}

// Items are numbered, not lettered: "CED12" puts on "EDress12" (not dress 2) and writes 12, and its second tap
// takes it off. The sprite is a test fixture; the game's shelves stop at 9.
TEST(DressUpItems, ATwoDigitItemPutsOnItsOwnSprite) {
  const DollCase& d = kDolls[0];
  const std::string root = dress::scene_copy(d, "Twelve", {{"CED2", {{"name", "CED12"}}}});
  Harness h({.scene = std::string(d.scene) + "Twelve", .extra_roots = {root}});
  dress::open(h, d);
  h.tap("CED12");
  EXPECT_EQ(dress::part(h, d, 1).sprite_name(), "EDress12");
  EXPECT_EQ(dress::outfit(h, d).dress, 12);
  EXPECT_EQ(h.count_named("Dress_fx"), 1);
  EXPECT_TRUE(h.obj("CED12/0").active());  // its worn mark
  h.advance(1);
  h.tap("CED12");
  EXPECT_EQ(dress::part(h, d, 1).sprite_name(), "EDeDress");
  EXPECT_EQ(dress::outfit(h, d).dress, std::nullopt);
  EXPECT_FALSE(h.obj("CED12/0").active());
}

TEST(DressUpItems, EffectsAppearWhereTheDollStands) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.width = 1024, .height = 768, .scene = d.scene});
    dress::open(h, d);
    h.tap(std::string("C") + d.letter + "D2");
    const eng::Obj fx = h.engine().find("Dress_fx");
    ASSERT_TRUE(fx);
    EXPECT_FLOAT_EQ(fx.position().x, h.obj(d.doll).position().x);
    EXPECT_FLOAT_EQ(fx.position().y, h.obj(d.doll).position().y);
    EXPECT_FLOAT_EQ(fx.rotation().x, 0.0f);
  }
}

}  // namespace
