#include <gtest/gtest.h>

#include "snowman.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

const char* const kPages[] = {"Hat", "Bow", "Hand", "Scarf", "Btn"};

// The page each panel shows, e.g. "Hat Hat"; "?" when not exactly one shows.
std::string pages_shown(Harness& h) {
  std::string out;
  for (const char* side : {"L", "R"}) {
    std::string shown;
    int count = 0;
    for (const char* p : kPages)
      if (h.obj(std::string(p) + "Page" + side).active()) shown = p, ++count;
    out += (out.empty() ? "" : " ") + (count == 1 ? shown : std::string("?"));
  }
  return out;
}

TEST(Level3Start, LogsTheTimeOpensTheCurtainAndSetsTheSceneUp) {
  Harness h({.scene = "Level3", .clock = "2024-03-05 13:07:09"});
  ASSERT_FALSE(h.logs().empty());
  EXPECT_EQ(h.logs().front(), "2024/03/05 13:07:09");
  EXPECT_EQ(h.time_of("anim", "clip", "Trans_out"), 0.0);
  EXPECT_EQ(pages_shown(h), "Hat Hat");
  for (const char* hidden : {"DoneBtn", "DownloadBtn", "ReLoadBtn", "SnowMan_/2", "S_lock", "H_lock"})
    EXPECT_FALSE(h.obj(hidden).active()) << hidden;
  // The scene gives the scarf slot shown; only the bow is hidden.
  EXPECT_TRUE(h.obj("SnowMan_/4").active());
  // The dolls wait off screen for the showcase.
  EXPECT_FLOAT_EQ(h.obj("Elsa").position().x, -11.0f);
  EXPECT_FLOAT_EQ(h.obj("Anna").position().x, 11.0f);
}

TEST(Level3Start, TapsAndBackWaitForTheOpening) {
  Harness h({.scene = "Level3"});
  h.advance(1.95);
  std::size_t m = h.mark();
  h.tap("PHat1");
  h.back();
  EXPECT_TRUE(h.sounds(m).empty());
  EXPECT_EQ(h.obj("SnowMan_/1").sprite_name(), "DeHat");
  EXPECT_FALSE(h.obj("DoneBtn").active());
  EXPECT_EQ(snow::kit(h).quit_dialog.state(), kit::QuitDialog::State::closed);
  h.advance(0.05);
  m = h.mark();
  h.tap("PHat1");
  ASSERT_FALSE(h.sounds(m).empty());
  EXPECT_EQ(h.sounds(m).front(), "Audio/click");
  EXPECT_EQ(h.obj("SnowMan_/1").sprite_name(), "Hat1");
}

TEST(Level3Categories, EachButtonShowsItsPageOnBothPanels) {
  Harness h({.scene = "Level3"});
  h.advance(snow::kOpened);
  const char* buttons[] = {"HatBtn", "BowBtn", "HandBtn", "ScarfBtn", "BtnBtn"};
  // The button of the page shown carries the mark, as the shelf's categories do.
  const auto marked = [&] {
    std::string out;
    for (const char* b : buttons)
      if (h.obj(std::string(b) + "/0").active()) out += std::string(out.empty() ? "" : " ") + b;
    return out;
  };
  EXPECT_EQ(marked(), "HatBtn");
  // Out of order, so that every page is reached from another one.
  for (int page : {1, 4, 2, 0, 3, 1}) {
    SCOPED_TRACE(buttons[page]);
    const std::size_t m = h.mark();
    h.tap(buttons[page]);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    EXPECT_EQ(pages_shown(h), std::string(kPages[page]) + " " + kPages[page]);
    EXPECT_EQ(marked(), buttons[page]);
  }
  // Other names change no page.
  h.tap("MusicBtn");
  EXPECT_EQ(pages_shown(h), "Bow Bow");
  EXPECT_EQ(marked(), "BowBtn");
}

// A child decorating must not leave the game by a near miss: the store button keeps clear of every other button.
TEST(Level3Layout, TheStoreButtonKeepsClearOfTheOtherButtons) {
  for (auto [w, hgt] : {std::pair{1920, 1080}, {2400, 1080}, {1280, 800}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
    Harness h({.width = w, .height = hgt, .scene = "Level3"});
    h.advance(snow::kOpened);
    const eng::Rect store = h.engine().world().collider_rect(h.obj("MGBtn"));
    ASSERT_GT(store.x1, store.x0);
    // A third of the button's own width between it and the nearest other button.
    const float room = (store.x1 - store.x0) / 3;
    int others = 0;
    for (eng::ObjectId id : h.engine().world().scene_order()) {
      const eng::Obj o = h.engine().world().handle(id);
      if (!o.active() || !o.has_collider() || o.name() == "MGBtn") continue;
      const eng::Rect r = h.engine().world().collider_rect(o);
      // Off the screen (the parked dialogs) is out of reach.
      if (r.y0 > eng::Camera::kHalfHeight) continue;
      ++others;
      const float gap_x = std::max(r.x0 - store.x1, store.x0 - r.x1), gap_y = std::max(r.y0 - store.y1, store.y0 - r.y1);
      EXPECT_GE(std::max(gap_x, gap_y), room) << o.name();
    }
    EXPECT_GT(others, 10);
  }
}

struct ItemCase {
  const char* category;
  const char* item;
  const char* slot;
  const char* worn;       // sprite after the first tap
  const char* default_;   // after the second
  const char* first_log;  // diagnostics of the two taps
  const char* second_log;
};

TEST(Level3Items, FirstTapPutsOnWithTheEffectSecondTakesOff) {
  const ItemCase cases[] = {
      {"HatBtn", "PHat5", "SnowMan_/1", "Hat5", "DeHat", "Sprites/Level3/DeHat", "Sprites/Level3/Hat5"},
      {"HandBtn", "PHan2", "SnowMan_/3", "SMHand2", "DeHand", "Sprites/Level3/DeHand", "Sprites/Level3/SMHand2"},
      {"BowBtn", "PBow4", "SnowMan_/2", "SMBow4", "DeBow", "DeBow", "SMBow4"},
      {"BtnBtn", "PBtn3", "SnowMan_/5", "SBtn3", "DEBtn", "5", "5"},
      {"ScarfBtn", "PSca6", "SnowMan_/4", "SMScarf6", "DeScarf", "Sprites/Level3/DeScarf",
       "Sprites/Level3/SMScarf6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Harness h({.scene = "Level3"});
    h.advance(snow::kOpened);
    h.tap(c.category);
    h.advance(0.3);
    const eng::Obj slot = h.obj(c.slot);
    const eng::Vec3 snowman = h.obj("SnowMan_").position();

    std::size_t m = h.mark();
    h.tap(c.item);
    EXPECT_EQ(slot.sprite_name(), c.worn);
    EXPECT_TRUE(slot.active());
    EXPECT_EQ(h.logs(m), std::vector<std::string>{c.first_log});
    EXPECT_EQ(h.count_named("Snow_decor_FX"), 1);
    EXPECT_EQ(h.engine().find("Snow_decor_FX").position().x, snowman.x);
    EXPECT_EQ(h.engine().find("Snow_decor_FX").position().y, snowman.y);
    EXPECT_TRUE(h.obj("DoneBtn").active());

    h.advance(1);  // the effect has removed itself
    ASSERT_EQ(h.count_named("Snow_decor_FX"), 0);
    m = h.mark();
    h.tap(c.item);
    EXPECT_EQ(slot.sprite_name(), c.default_);
    EXPECT_EQ(h.logs(m), std::vector<std::string>{c.second_log});
    EXPECT_EQ(h.count_named("Snow_decor_FX"), 0);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    EXPECT_TRUE(h.obj("DoneBtn").active());
  }
}

TEST(Level3Items, ADifferentHatSwapsWithTheEffectAgain) {
  Harness h({.scene = "Level3"});
  h.advance(snow::kOpened);
  h.tap("PHat1");
  h.advance(1);
  h.tap("PHat6");
  EXPECT_EQ(h.obj("SnowMan_/1").sprite_name(), "Hat6");
  EXPECT_EQ(h.count_named("Snow_decor_FX"), 1);
}

TEST(Level3Items, BowAndScarfAreNeverWornTogether) {
  Harness h({.scene = "Level3"});
  h.advance(snow::kOpened);
  const eng::Obj bow = h.obj("SnowMan_/2"), scarf = h.obj("SnowMan_/4");
  ASSERT_TRUE(scarf.active());
  h.tap("BowBtn");
  h.tap("PBow1");
  EXPECT_TRUE(bow.active());
  EXPECT_EQ(bow.sprite_name(), "SMBow1");
  EXPECT_FALSE(scarf.active());
  // Taking the bow off leaves the bow slot shown with its default, and the scarf hidden.
  h.tap("PBow1");
  EXPECT_TRUE(bow.active());
  EXPECT_EQ(bow.sprite_name(), "DeBow");
  EXPECT_FALSE(scarf.active());
  h.tap("ScarfBtn");
  h.tap("PSca4");
  EXPECT_TRUE(scarf.active());
  EXPECT_EQ(scarf.sprite_name(), "SMScarf4");
  EXPECT_FALSE(bow.active());
}

TEST(Level3SharedButtons, LinksAndMusic) {
  Harness h({.scene = "Level3", .parental_gate = false});
  h.advance(snow::kOpened);
  struct Case {
    const char* name;
    std::vector<std::string> urls;
  } cases[] = {{"MGBtn", {h.state().settings.play_store}}, {"fbBtn", {h.state().settings.facebook}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t m = h.mark();
    h.tap(c.name);
    EXPECT_EQ(h.urls(m), c.urls);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  }
  h.tap("MusicBtn");
  EXPECT_TRUE(h.state().music_muted);
  EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Mute");
}

TEST(Level3Panels, PanelButtonsPopWithTheClick) {
  Harness h({.scene = "Level3"});
  h.advance(snow::kOpened);
  h.back();  // the quit dialog opens: taps go to the dialog layer
  h.advance(1);
  ASSERT_EQ(snow::kit(h).taps, kit::Taps::dialog);
  const std::size_t m = h.mark();
  h.tap("Close");
  EXPECT_EQ(h.sounds(m).front(), "Audio/click");
  EXPECT_EQ(snow::kit(h).taps, kit::Taps::none);
  h.advance(1);
  EXPECT_EQ(snow::kit(h).taps, kit::Taps::game);
}

}  // namespace
