/*
 * Plays the ending of both dress-up levels, from the Done tap to the level select, and checks it
 * against the clock. Tests advance simulated time past a step, then read from the trace when its
 * sound, animation or scene load happened, relative to the tap. The next level opens at the tap
 * itself, but the doll counts as complete only once the level select loads.
 */
#include <gtest/gtest.h>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

// Half of this is the tolerance for trace times, about 0.008 s, so an event one frame early or
// late fails.
constexpr double kFrame = 1.0 / 60;

// Dresses the doll so that the Done button shows, taps it, and returns the time of the tap.
double tap_done(Harness& h, const DollCase& d) {
  dress::open(h, d);
  // A dress is used because putting one on brings up the Done button, which earrings alone would
  // not do.
  h.tap(std::string("C") + d.letter + "D2");
  h.advance(1);
  h.tap("DoneBtn");
  return h.time();
}

TEST(DressUpFinish, TakesElevenPointEightSecondsToTheLevelSelect) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.width = 1024, .height = 768, .scene = d.scene});
    // Marked after the boot, so the level's own scene load stays out of the list compared at the
    // end.
    const std::size_t m = h.mark();
    const double tap = tap_done(h, d);
    auto since_tap = [&](const char* kind, const char* field, const char* value) {
      return h.time_of(kind, field, value, m) - tap;
    };
    // This refers to the running level's script, so it is used only before the level select
    // replaces it.
    auto& level = dress::level(h);
    EXPECT_EQ(level.taps, kit::Taps::none);
    EXPECT_FALSE(level.back_enabled);
    EXPECT_EQ(h.state().open_level, d.levels_after);
    EXPECT_EQ(h.count_named("btn_fx"), 1);
    EXPECT_FLOAT_EQ(h.engine().find("btn_fx").position().x, h.obj("DoneBtn").position().x);

    // A second tap and the Back key change nothing.
    const std::size_t after = h.mark();
    // The mark above follows the first tap, so its click is not counted and the sound list must
    // stay empty.
    h.frames(1);
    h.tap("DoneBtn");
    h.back(0.3);
    EXPECT_TRUE(h.sounds(after).empty());
    EXPECT_EQ(h.count_named("btn_fx"), 1);
    EXPECT_EQ(level.quit_dialog.state(), kit::QuitDialog::State::closed);

    h.advance(0.75);  // 1.0 s after the tap
    for (const char* gone : {"ShelfItems", "Top UI", "MGBtn", "DoneBtn"}) EXPECT_FALSE(h.obj(gone).active()) << gone;
    EXPECT_EQ(h.obj("Done_bg").position().y, 0.0f);

    h.advance(1.05);  // the doll's glide took 1 s
    EXPECT_NEAR(h.obj(d.doll).position().x, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(h.obj(d.doll).position().y, -0.5f);
    EXPECT_NEAR(since_tap("sound", "clip", "Audio/PopupArrive"), 2.0, kFrame / 2);
    h.advance(0.4);
    EXPECT_NEAR(h.obj("bubble").local_scale().x, 1.0f, 1e-5);

    h.advance(2.5);  // 5 s: the bubble has popped away, the sparkle is out
    EXPECT_NEAR(h.obj("bubble").local_scale().x, 0.0f, 1e-5);
    EXPECT_NEAR(since_tap("sound", "clip", "Audio/done"), 4.8, kFrame / 2);
    const eng::Obj fx = h.engine().find("Finish_fx");
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx.position().x, 0.0f);
    EXPECT_FLOAT_EQ(fx.position().y, -0.5f);
    EXPECT_EQ(fx.rotation().x, -90.0f);
    EXPECT_EQ(fx.rotation().z, 0.0f);

    // Runs from about 5 s to about 12 s, past the transition at 6.8 s and the scene load at 11.8
    // s.
    h.advance(7);
    EXPECT_NEAR(since_tap("anim", "clip", "Trans_in"), 6.8, kFrame / 2);
    EXPECT_NEAR(since_tap("scene", "name", "LevelSelect"), test::timing::kDressUpFinish, kFrame / 2);
    EXPECT_EQ(h.inspect().scene_name(), "LevelSelect");
    EXPECT_EQ(h.scenes(m), std::vector<std::string>{"LevelSelect"});
    EXPECT_EQ(h.events("scene", m).front()["requested"], "LevelSelect");
    EXPECT_TRUE(dress::completed(h, d));
    EXPECT_EQ(h.state().open_level, d.levels_after);
  }
}

TEST(DressUpFinish, TheCompletionFlagWaitsForTheSceneLoad) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    tap_done(h, d);
    // Stops 0.05 s short of the load; the further 0.1 s below crosses it.
    h.advance(11.75);
    EXPECT_FALSE(dress::completed(h, d));
    EXPECT_EQ(h.inspect().scene_name(), d.scene);
    h.advance(0.1);
    EXPECT_TRUE(dress::completed(h, d));
  }
}

TEST(DressUpFinish, MutedMusicSilencesTheShowButNotItsTiming) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    h.tap("MusicBtn");
    ASSERT_TRUE(h.state().music_muted);
    h.tap(std::string("C") + d.letter + "D2");
    // Marked after the dress tap, whose click would otherwise be counted too.
    const std::size_t m = h.mark();
    h.tap("DoneBtn");
    const double tap = h.time();
    h.advance(11.9);
    // Only the Done button's own click.
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    EXPECT_NEAR(h.time_of("scene", "name", "LevelSelect", m) - tap, test::timing::kDressUpFinish, kFrame / 2);
    EXPECT_TRUE(dress::completed(h, d));
  }
}

}  // namespace
