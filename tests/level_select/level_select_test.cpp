/*
 * Plays the level select scene through the harness and checks its layout, the unlocking of the
 * open level, and what taps do before and after that. Most tests boot the title, set the open
 * level in the game state and then load the scene, so the choice is in place before the scene's
 * first frame. Marks split the trace, so each check sees only the sounds, addresses and scene
 * loads that follow its own action. The waits are chosen around the scene's timings: about 2.5 s
 * until taps count and about 3 s until the level opens.
 */
#include <gtest/gtest.h>

#include "harness/harness.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

// The expected numbers follow the screen's shape: the top bar's x is 3.2 times width over height,
// and the pad's scale is that ratio over 1.7, at most 1. For 1280x800 the ratio is 1.6, giving
// 5.12 and 0.94118; for 1920x1080 the scale would be 1.0458 and stays at 1.
TEST(LevelSelectLayout, FitsTheScreen) {
  struct Case {
    int w, h;
    float top_ui_x, pad_scale;
  } cases[] = {{1920, 1080, 5.6889f, 1.0f}, {2048, 1536, 4.2667f, 0.78431f}, {1280, 800, 5.12f, 0.94118f}};
  for (const auto& c : cases) {
    Harness h({.width = c.w, .height = c.h, .scene = "LevelSelect"});
    h.frames(1);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(h.obj("Top UI").position().x, c.top_ui_x, 1e-4);
    EXPECT_NEAR(h.obj("levelselectpad").local_scale().x, c.pad_scale, 1e-4);
    EXPECT_EQ(h.obj("levelselectpad").local_scale().z, 0.0f);
  }
}

TEST(LevelSelectUnlock, OpensTheLevelButtonAfterThreeSeconds) {
  for (state::Level level : state::kLevels) {
    // Level indexes start at 0 but the button names at 1.
    const int n = static_cast<int>(state::index(level)) + 1;
    SCOPED_TRACE(n);
    Harness h({.width = 1024, .height = 768, .scene = "Title"});
    h.state().open_level = level;
    h.engine().load_scene("LevelSelect");
    h.frames(1);
    const std::string button = "Level" + std::to_string(n);
    const std::size_t m = h.mark();
    // With the frame above this makes 180 frames, and the button must still be closed. The 0.04 s
    // below adds two more, by which it must be open, so the moment is held to a window of two
    // frames.
    h.advance(2.98);
    EXPECT_NE(h.obj(button).sprite_name(), button);
    // Only the button about to open twinkles while the child waits.
    for (int k : {1, 2, 3}) EXPECT_EQ(h.obj("Level" + std::to_string(k) + "/0").active(), k == n) << k;
    h.state().music_muted = true;  // the unlock sound plays anyway
    h.advance(0.04);
    EXPECT_EQ(h.obj(button).sprite_name(), button);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/unlock"});
    EXPECT_TRUE(h.obj(button).active());
    EXPECT_TRUE(h.obj(button).has_collider());
    EXPECT_FALSE(h.obj(button + "/0").active()) << "the unlock ends the twinkle";
    eng::Obj fx = h.engine().find("Unlock_fx");
    ASSERT_TRUE(fx);
    // This screen has the 4:3 shape for which the layout test expects a pad scale of 0.78431. At a
    // scale of 1 an effect that missed the scaling would pass unnoticed.
    EXPECT_FLOAT_EQ(fx.local_scale().x, h.obj("levelselectpad").local_scale().x);
    EXPECT_FLOAT_EQ(fx.position().x, h.obj(button).position().x);
  }
}

TEST(LevelSelectEnter, TheOpenLevelLoadsBehindTheCurtainAndTheOthersOnlyPop) {
  for (state::Level level : state::kLevels) {
    const int n = static_cast<int>(state::index(level)) + 1;
    SCOPED_TRACE(n);
    Harness h({.scene = "Title"});
    h.state().open_level = level;
    h.engine().load_scene("LevelSelect");
    h.frames(1);
    h.advance(3.1);
    // The other levels are tapped first, because tapping the open one starts the way out of the
    // scene. Each wait of 6 s is longer than the 5.5 s a real entry takes, so a load started by
    // mistake would show up.
    for (int other = 1; other <= 3; ++other) {
      if (other == n) continue;
      const std::size_t m = h.mark();
      h.tap("Level" + std::to_string(other));
      h.advance(6);
      EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
      EXPECT_TRUE(h.events("scene", m).empty());
      EXPECT_FLOAT_EQ(h.obj("Level" + std::to_string(other)).local_scale().x, 1.0f);
    }
    const std::size_t m = h.mark();
    h.tap("Level" + std::to_string(n));
    // Read after the tap's own step, so the differences below count from the frame of the tap.
    const double tap = h.time();
    h.tap("Level" + std::to_string(n));  // refused: the sequence has started
    h.back(0.5);                         // the Back key is off too
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    h.advance(5.5);
    // The tolerance is far below one frame, so both checks name an exact frame: the curtain starts
    // 31 frames after the tap and the level loads 330 frames after it.
    EXPECT_NEAR(h.time_of("anim", "clip", "Trans_in", m) - tap, 0.5 + 1.0 / 60, 1e-6);
    EXPECT_NEAR(h.time_of("scene", "name", "Level" + std::to_string(n), m) - tap, 5.5, 1e-6);
    EXPECT_EQ(h.state().open_level, level);
  }
}

// A level not open yet shakes, lock and all, and comes to rest where it was; a finished one only pops. Either way
// the tap is a click and nothing else: no scene, no other sound, taps still taken.
TEST(LevelSelectLocked, ALevelNotOpenYetShakesAndComesBackToItsPlace) {
  // A button shakes when its number is above the open level's; a lower one counts as finished.
  struct Case {
    int open, tapped;
    bool shakes;
  } cases[] = {{1, 2, true}, {1, 3, true}, {2, 3, true}, {3, 1, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open) + " open, " + std::to_string(c.tapped) + " tapped");
    Harness h({.width = 1024, .height = 768, .scene = "Title"});
    h.state().open_level = state::kLevels[c.open - 1];
    h.engine().load_scene("LevelSelect");
    h.frames(1);
    h.advance(3.1);
    const std::string name = "Level" + std::to_string(c.tapped);
    // Both places are read after the opening has settled, since later positions are measured
    // against them.
    const eng::Vec3 home = h.obj(name).position();
    const eng::Vec3 lock_home = h.obj(name + "/0").position();
    const std::size_t m = h.mark();
    h.tap(name);
    float widest = 0, lock_widest = 0;
    for (int f = 0; f < 30; ++f) {
      h.frames(1);
      // Sampled every frame and without sign, so the widest swing to either side counts, wherever
      // in the half second it falls.
      widest = std::max(widest, std::abs(h.obj(name).position().x - home.x));
      lock_widest = std::max(lock_widest, std::abs(h.obj(name + "/0").position().x - lock_home.x));
      EXPECT_FLOAT_EQ(h.obj(name).position().y, home.y);
    }
    if (c.shakes) {
      EXPECT_GT(widest, 0.03f);
      EXPECT_LT(widest, 0.2f) << "a shake, not a jump";
      EXPECT_FLOAT_EQ(lock_widest, widest) << "the lock goes with its card";
    } else {
      // Exactly zero: the pop of a finished level must not move it sideways at all.
      EXPECT_EQ(widest, 0.0f);
    }
    EXPECT_EQ(h.obj(name).position().x, home.x);
    // Two taps in a row still come to rest at home.
    h.tap(name);
    h.frames(3);
    // Comes four frames after the tap before it, well within the 30 frames watched above. A shake
    // that took the button's current place as its home could end off centre, and the exact
    // comparison below would show it.
    h.tap(name);
    h.advance(1);
    EXPECT_EQ(h.obj(name).position().x, home.x);
    EXPECT_EQ(h.sounds(m), (std::vector<std::string>{"Audio/click", "Audio/click", "Audio/click"}));
    EXPECT_TRUE(h.events("scene", m).empty());
    EXPECT_EQ(h.state().open_level, state::kLevels[c.open - 1]);
  }
}

// The parental gate is off so that an accepted tap opens its address at once. The first tap falls
// on frame 145 and the second on frame 158, on either side of the 2.5 s opening (150 frames). Both
// are checked from one mark, so a first tap that was kept and acted on later would show as a
// second address.
TEST(LevelSelectEnter, TapsBeforeTheOpeningEndsAreIgnored) {
  Harness h({.scene = "LevelSelect", .parental_gate = false});
  h.state().open_level = state::Level::elsa;
  h.advance(2.4);
  const std::size_t m = h.mark();
  h.tap("fbBtn");
  EXPECT_TRUE(h.sounds(m).empty());
  EXPECT_TRUE(h.urls(m).empty());
  h.advance(0.2);
  h.tap("fbBtn");
  EXPECT_EQ(h.urls(m), std::vector<std::string>{h.state().settings.facebook});
}

// Whichever spelling is asked for, the scene must report the same name, so code that compares
// scene names needs only one.
TEST(LevelSelectScene, BothSpellingsLoadOneScene) {
  for (const char* name : {"Levelselect", "LevelSelect"}) {
    Harness h;
    h.engine().load_scene(name);
    h.frames(1);
    EXPECT_EQ(h.inspect().scene_name(), "LevelSelect");
    EXPECT_TRUE(h.engine().find("levelselectpad"));
  }
}

TEST(LevelSelectUnlock, NoButtonOpensBeforeTheTitleOpensALevel) {
  Harness h({.scene = "LevelSelect"});
  // Set before the first step, so the scene never runs a frame with a level open. The 4 s that
  // follow go well past the 3 s at which a level would open.
  h.state().open_level = std::nullopt;
  h.advance(4);
  for (const char* b : {"Level1", "Level2", "Level3"}) EXPECT_NE(h.obj(b).sprite_name(), b);
  EXPECT_FALSE(h.engine().find("Unlock_fx"));
}

}  // namespace
