/*
 * Runs the title scene in a test harness and checks its layout, costume show, taps, way to the
 * level select and return from a replay. Tests change the screen size or state, tap objects by
 * name, run frames and then compare object positions, scales and sprites or the recorded sounds,
 * URLs and scene events. A mark taken before an action limits those queries to what came after it,
 * so it has to precede the tap. Layout changes are read one frame after the change that causes
 * them.
 */
#include <gtest/gtest.h>

#include "harness/harness.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

struct Layout {
  int w, h;
  float elsa_x, anna_x, top_ui_x, title_scale;
  bool ui_scaled;
};

// The dolls' own pictures keep their size: every part of both dolls at scale 1 where it stands in its doll.
void expect_dolls_unscaled(Harness& h) {
  for (const char* doll : {"Elsa_doll", "Anna_doll"}) {
    const eng::Obj d = h.obj(doll);
    for (int i = 0; i < d.child_count(); ++i) {
      SCOPED_TRACE(std::string(doll) + " part " + std::to_string(i));
      EXPECT_EQ(d.child(i).local_scale().x, 1.0f);
      EXPECT_EQ(d.child(i).local_scale().y, 1.0f);
      EXPECT_EQ(d.child(i).local_position().y, 0.0f);
    }
  }
}

TEST(TitleLayout, FitsTheScreenEveryFrame) {
  const Layout cases[] = {
      {1920, 1080, -4.2f, 4.2f, 5.6889f, 1.0f, false},    // 16:9
      {1024, 768, -3.4f, 3.4f, 4.2667f, 0.78431f, true},  // 4:3
      {1280, 800, -3.88f, 3.88f, 5.12f, 0.94118f, true},  // exactly 16:10 takes the narrow branch
      {2520, 1080, -5.2f, 5.2f, 7.4667f, 1.0f, false},    // 21:9
  };
  for (const auto& c : cases) {
    // A new harness for each size, so no case inherits positions or scales from the one before.
    Harness h({.width = c.w, .height = c.h});
    h.frames(1);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(h.obj("Elsa_doll").position().x, c.elsa_x, 1e-4);
    EXPECT_NEAR(h.obj("Anna_doll").position().x, c.anna_x, 1e-4);
    EXPECT_NEAR(h.obj("Top UI").position().x, c.top_ui_x, 1e-4);
    EXPECT_NEAR(h.obj("Title").local_scale().x, c.title_scale, 1e-4);
    EXPECT_EQ(h.obj("Title").local_scale().z, 0.0f);
    if (c.ui_scaled) EXPECT_NEAR(h.obj("UI").local_scale().x, c.title_scale, 1e-4);
    else EXPECT_EQ(h.obj("UI").local_scale().x, 1.0f);  // wide screens leave "UI" alone
    expect_dolls_unscaled(h);
  }
}

TEST(TitleLayout, FollowsAResizeInTheNextFrame) {
  Harness h({.width = 1920, .height = 1080});
  h.frames(1);
  h.resize(1024, 768);
  h.frames(1);
  EXPECT_NEAR(h.obj("Elsa_doll").position().x, -3.4f, 1e-4);
  EXPECT_NEAR(h.obj("Top UI").position().x, 4.2667f, 1e-4);
  // Through a square screen, where the dolls shrink and come in, and back: at full size in their places again.
  h.resize(900, 900);
  h.frames(1);
  EXPECT_LT(h.obj("Elsa_doll/1").local_scale().x, 1.0f);
  EXPECT_GT(h.obj("Elsa_doll").position().x, -2.8f);
  h.resize(1024, 768);
  h.frames(1);
  EXPECT_NEAR(h.obj("Anna_doll").position().x, 3.4f, 1e-4);
  expect_dolls_unscaled(h);
}

// The five parts of a doll as the costume show leaves them: sprite names, and whether earrings/necklace show.
std::string look(Harness& h, const std::string& doll) {
  auto part = [&](int child) { return h.obj(doll + "/" + std::to_string(child)); };
  std::string s = part(1).sprite_name() + " " + part(2).sprite_name() + " " + part(3).sprite_name();
  // A hidden part is written as a dash whatever sprite it still holds, so a leftover sprite name
  // can't make two looks differ.
  for (int child : {4, 5}) s += part(child).active() ? " " + part(child).sprite_name() : " -";
  return s;
}

TEST(TitleCostumeShow, CyclesOutfitOneOutfitFourAndDefault) {
  Harness h;
  std::vector<std::string> elsa, anna;
  std::string last = look(h, "Elsa_doll");
  // Records a look only when Elsa's changes, and Anna's in that same frame, so both dolls must
  // change together. The limit of 2400 frames ends the test if the dance stalls.
  for (int i = 0; i < 60 * 40 && elsa.size() < 4; ++i) {
    h.frames(1);
    if (look(h, "Elsa_doll") != last) {
      last = look(h, "Elsa_doll");
      elsa.push_back(last);
      anna.push_back(look(h, "Anna_doll"));
    }
  }
  ASSERT_EQ(elsa.size(), 4u) << "the dance must change the costumes";
  EXPECT_EQ(elsa[0], "EDress1 EHair1 EBHair1 EStud2 EChain1");  // Elsa's outfit 1 wears earrings 2
  EXPECT_EQ(elsa[1], "EDress4 EHair4 EBHair4 EStud4 EChain4");
  EXPECT_EQ(elsa[2], "EDeDress EDeHair EDeBHair - -");
  // The fourth change repeats the first, which shows that the show cycles through three looks.
  EXPECT_EQ(elsa[3], elsa[0]);
  EXPECT_EQ(anna[0], "ADress1 AHair1 ABHair1 AStud1 AChain1");
  EXPECT_EQ(anna[1], "ADress4 AHair4 ABHair4 AStud4 AChain4");
  EXPECT_EQ(anna[2], "ADeDress ADeHair ADeBHair - -");
}

TEST(TitleTaps, EmptyBackgroundDoesNothing) {
  Harness h;
  h.frames(1);
  const std::size_t m = h.mark();
  // A point with no collider: the lower left corner.
  ASSERT_FALSE(h.engine().world().point_test(-6.3f, -3.5f));
  // Screen y grows downwards, so 1075 is near the bottom edge, while the world point tested above
  // has a negative y there.
  h.tap_at(5, 1075);
  h.frames(10);
  EXPECT_TRUE(h.sounds(m).empty());
  EXPECT_TRUE(h.urls(m).empty());
  EXPECT_TRUE(h.events("scene", m).empty());
}

TEST(TitleTaps, EveryHitPopsWithTheClickAndLinksOpen) {
  // The gate is off because the links are expected in the very frame of the tap.
  Harness h({.parental_gate = false});
  h.frames(1);
  struct Case {
    const char* name;
    std::vector<std::string> urls;
  } cases[] = {{"MGBtn", {h.state().settings.play_store}},
               {"fbBtn", {h.state().settings.facebook}},
               {"MusicBtn", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t m = h.mark();
    eng::Obj button = h.obj(c.name);
    // Starting from 1.3 tells absolute scales from relative ones: a pop that multiplied would
    // reach 1.105 here, not 0.85.
    button.set_local_scale({1.3f, 1.3f, 1.3f});  // the pop sets absolute scales
    h.tap(c.name);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    EXPECT_EQ(h.urls(m), c.urls);  // opened in the frame of the tap
    h.frames(6);
    EXPECT_FLOAT_EQ(button.local_scale().x, 0.85f);
    h.frames(6);
    EXPECT_FLOAT_EQ(button.local_scale().x, 1.0f);
  }
}

TEST(TitlePlay, ReachesTheLevelSelectBehindTheCurtain) {
  Harness h;
  h.frames(30);
  const std::size_t m = h.mark();
  h.tap("PlayBtn");
  const double tap = h.time();
  EXPECT_EQ(h.sounds(m).front(), "Audio/click");
  EXPECT_TRUE(h.engine().find("btn_fx"));
  // The second tap is refused at once.
  h.tap("PlayBtn");
  // Still one sound since the mark, so the refused tap made no click.
  EXPECT_EQ(h.sounds(m).size(), 1u);
  h.advance(6);
  EXPECT_NEAR(h.time_of("anim", "clip", "Trans_in", m) - tap, 0.8, 1e-6);
  // 0.8 s until the curtain starts, then 5 s more; the 6 s advanced above cover both.
  EXPECT_NEAR(h.time_of("scene", "name", "LevelSelect", m) - tap, 5.8, 1e-6);
  EXPECT_EQ(h.events("scene", m).at(0)["requested"], "LevelSelect");
}

TEST(TitleReplay, OpensTheCurtainAndTakesTapsAfterItsWait) {
  Harness h;
  // As the showcase's replay leaves it, after the third level.
  h.state().from_replay = true;
  // Set to something other than elsa, so that the check below proves the title resets it.
  h.state().open_level = state::Level::snowman;
  h.engine().load_scene("Title");
  h.frames(1);
  const double start = h.time();
  EXPECT_FALSE(h.state().from_replay);
  EXPECT_GE(h.time_of("anim", "clip", "Trans_out"), start);
  EXPECT_EQ(h.state().open_level, state::Level::elsa);
  // The two taps bracket the end of the wait: refused after about 2.4 s, taken about 0.2 s later.
  h.advance(2.4);
  std::size_t m = h.mark();
  h.tap("PlayBtn");
  EXPECT_TRUE(h.sounds(m).empty());
  h.advance(0.2);
  m = h.mark();
  h.tap("PlayBtn");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
}

}  // namespace
