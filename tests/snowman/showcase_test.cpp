/*
 * Plays the ending of the Level3 scene on simulated time and checks it through recorded events and
 * the state of live objects. Each test waits out the opening, puts a hat on to bring up "DoneBtn",
 * and taps that. A mark limits later queries to the events after it, and expected times are
 * counted from the tap that began the sequence.
 */
#include <gtest/gtest.h>

#include <array>

#include "snowman.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

TEST(Level3Showcase, CurtainThenTheDollsSlideInWithTheirSound) {
  Harness h({.scene = "Level3"});
  const double tap = snow::start_showcase(h);
  // Marked after the setup taps, so that their sounds stay out of the counts below.
  const std::size_t m = h.mark();
  EXPECT_EQ(snow::kit(h).taps, kit::Taps::none);
  EXPECT_EQ(h.count_named("btn_fx"), 1);
  EXPECT_EQ(h.engine().find("btn_fx").position().x, h.obj("DoneBtn").position().x);

  // Taps are refused until the buttons show, 7.5 s after the tap.
  h.advance(0.3);
  h.tap("MusicBtn");
  // The second try comes about 7.35 s after the tap (0.3 + 7.05), just before the buttons show.
  h.advance(7.05);
  h.tap("MusicBtn");
  EXPECT_FALSE(h.state().music_muted);
  // Two accepted taps could switch the mute on and off again, so the missing click is what shows
  // that neither got through.
  EXPECT_EQ(h.events("sound", m).size(), 0u);
  EXPECT_FALSE(h.obj("DownloadBtn").active());

  // The tweens take 1 s from 7.5 s: the dolls are still on their way at 8.4 s and in place at 8.5 s.
  h.advance(tap + 8.4 - h.time());
  // 0.9 s into the 1 s slide, Elsa is past x = -11 but not yet at her resting place.
  EXPECT_GT(h.obj("Elsa").position().x, -11.0f);
  EXPECT_NE(h.obj("Elsa").position().x, -4.2f);
  EXPECT_NEAR(h.time_of("anim", "clip", "Trans_in", m) - tap, 0.5, 1e-6);
  EXPECT_NEAR(h.time_of("anim", "clip", "Trans_out", m) - tap, 5.5, 1e-6);
  EXPECT_NEAR(h.time_of("sound", "clip", "Audio/dollin", m) - tap, 7.5, 1e-6);
  for (const char* shown : {"DownloadBtn", "ReLoadBtn", "PanelItem_L", "PanelItem_R", "CatBtns", "MG_btn", "Top UI",
                            "Right_UI", "Left_UI", "MusicBtn"})
    EXPECT_TRUE(h.obj(shown).active()) << shown;
  for (const char* hidden : {"HatPageL", "BowPageL", "HandPageL", "ScarfPageL", "BtnPageL", "HatPageR", "BowPageR",
                             "HandPageR", "ScarfPageR", "BtnPageR", "HatBtn", "HandBtn", "BowBtn", "BtnBtn",
                             "ScarfBtn", "PanelL", "PanelR", "DoneBtn"})
    EXPECT_FALSE(h.obj(hidden).active()) << hidden;

  h.advance(0.1);
  EXPECT_FLOAT_EQ(h.obj("Elsa").position().x, -4.2f);
  EXPECT_FLOAT_EQ(h.obj("Anna").position().x, 4.2f);
  EXPECT_FLOAT_EQ(h.obj("Elsa").position().y, -0.5f);
  EXPECT_FLOAT_EQ(h.obj("Anna").position().y, -0.5f);

  const std::size_t n = h.mark();
  h.tap("MusicBtn");
  EXPECT_EQ(h.sounds(n), std::vector<std::string>{"Audio/click"});
}

TEST(Level3Showcase, TheDollSoundIgnoresTheMute) {
  Harness h({.scene = "Level3"});
  h.advance(snow::kOpened);
  // The mute must come after the opening, when taps count, and before "DoneBtn", so the steps of
  // start_showcase are spelled out here.
  h.tap("MusicBtn");
  ASSERT_TRUE(h.state().music_muted);
  const std::size_t m = h.mark();
  h.tap("PHat1");
  h.tap("DoneBtn");
  h.advance(8);
  // A time of -1 means no such event; the 8 s wait runs past the 7.5 s at which the sound is due.
  EXPECT_NE(h.time_of("sound", "clip", "Audio/dollin", m), -1);
}

TEST(Level3Replay, ClearsTheChoicesAndReturnsToTheTitle) {
  Harness h({.scene = "Level3", .parental_gate = false});
  snow::reach_showcase(h);
  // What the play-through left, and what the replay must not touch.
  state::GameState& s = h.state();
  const state::Outfit worn{.dress = 3, .hair = 3, .necklace = 3, .earrings = 3};
  s.elsa = s.anna = worn;
  for (state::Level level : state::kLevels) s.complete(level);
  // Two groups are locked and the hats stay unlocked, so a replay that reset the locks to either
  // value would be caught.
  s.is_unlocked(state::ItemGroup::anna_hair) = false;
  s.is_unlocked(state::ItemGroup::snowman_scarves) = false;
  s.music_muted = true;
  s.reward_group = state::ItemGroup::snowman_scarves;
  // Gives one character per choice, Elsa's four and then Anna's, with 0 for an empty one. It reads
  // the state anew at each call.
  auto choices = [&s] {
    std::string out;
    for (const state::Outfit* o : {&s.elsa, &s.anna})
      for (const state::Choice& c : {o->dress, o->hair, o->necklace, o->earrings}) out += c ? std::to_string(*c) : "0";
    return out;
  };

  std::size_t m = h.mark();
  h.tap("ReLoadBtn");
  const double tap = h.time();
  EXPECT_EQ(h.count_named("btn_fx"), 1);
  EXPECT_TRUE(s.from_replay);
  EXPECT_EQ(choices(), "33333333");  // the reset waits 0.8 s
  // Back does nothing on the way out; taps still work.
  h.back(0.5);
  EXPECT_EQ(snow::kit(h).quit_dialog.state(), kit::QuitDialog::State::closed);
  h.tap("fbBtn");
  EXPECT_EQ(h.urls(m).size(), 1u);

  h.advance(0.4);
  // The title has not loaded yet, so this reset is the level's own work.
  EXPECT_EQ(choices(), "00000000");
  for (state::Level level : state::kLevels) EXPECT_FALSE(s.is_complete(level));
  EXPECT_FALSE(s.is_unlocked(state::ItemGroup::anna_hair));
  EXPECT_FALSE(s.is_unlocked(state::ItemGroup::snowman_scarves));
  EXPECT_TRUE(s.is_unlocked(state::ItemGroup::snowman_hats));
  EXPECT_TRUE(s.music_muted);
  EXPECT_EQ(s.reward_group, state::ItemGroup::snowman_scarves);

  h.advance(5);
  EXPECT_NEAR(h.time_of("anim", "clip", "Trans_in", m) - tap, 0.8, 1e-6);
  const double title = h.time_of("scene", "name", "Title", m);
  // The curtain starts with the reset at 0.8 s, and the scene changes 5 s later.
  EXPECT_NEAR(title - tap, 5.8, 1e-6);
  EXPECT_EQ(h.inspect().scene_name(), "Title");
  // The title opens its curtain and clears the replay flag.
  EXPECT_FALSE(s.from_replay);
  EXPECT_NEAR(h.time_of("anim", "clip", "Trans_out", m), title, 1e-6);

  // Its play button answers only after the 2.5 s opening.
  h.advance(title + 2.45 - h.time());
  m = h.mark();
  h.tap("PlayBtn");
  EXPECT_TRUE(h.sounds(m).empty());
  h.advance(0.1);
  h.tap("PlayBtn");
  // A single click also shows that the early tap was dropped, not kept for later.
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
}

}  // namespace
