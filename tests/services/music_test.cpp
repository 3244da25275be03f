/*
 * Plays the game through a Harness and checks what the mute flag and the music object do across
 * scene changes. State set in one scene is read again after the next has loaded, through both the
 * saved flag and the player itself. Sounds are counted from a mark, so whatever played before it
 * stays out of the result. The last test runs a table of scripted steps, each with sound and then
 * muted in a game of its own.
 */
#include <gtest/gtest.h>

#include "kit/scene_names.hpp"
#include "services.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

TEST(MusicButton, MutingCarriesToTheNextScreenAndTheSecondTapRestoresTheSound) {
  Harness h;
  h.frames(1);
  ASSERT_EQ(h.obj("MusicBtn").sprite_name(), "Music");
  ASSERT_FALSE(svc::music_muted(h));

  h.tap("MusicBtn");
  EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Mute");  // the new state's icon at once
  EXPECT_TRUE(h.state().music_muted);
  EXPECT_TRUE(svc::music_muted(h));

  h.advance(0.5);
  h.tap("PlayBtn");
  h.advance(6);
  ASSERT_EQ(h.inspect().scene_name(), "LevelSelect");
  EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Mute");
  EXPECT_TRUE(svc::music_muted(h));

  h.advance(svc::kLevelSelectOpened);
  // Marked after the opening, because the list compared below must hold the click and nothing
  // else.
  const std::size_t m = h.mark();
  h.tap("MusicBtn");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Music");
  EXPECT_FALSE(h.state().music_muted);
  EXPECT_FALSE(svc::music_muted(h));
}

TEST(MusicObject, EnteringTheTitleAgainKeepsTheOneMusicObjectPlaying) {
  Harness h;
  h.frames(1);
  ASSERT_EQ(svc::music_objects(h), 1);
  // The count alone would also pass if a new object had replaced the old one, so the handle is
  // kept to show that the survivor is the first.
  const eng::Obj first = svc::music_player(h);
  ASSERT_TRUE(first);
  const std::size_t m = h.mark();
  // The title twice more, once by way of the level select.
  svc::enter(h, "Title");
  svc::enter(h, scenes::kLevelSelect);
  svc::enter(h, "Title");
  h.frames(2);
  EXPECT_EQ(svc::music_objects(h), 1);
  EXPECT_TRUE(svc::music_player(h) == first);
  EXPECT_TRUE(first);
  // The newcomers never start their clip: the music goes on without a break.
  EXPECT_EQ(svc::count_of(h.sounds(m), "Audio/bmusic"), 0);
  EXPECT_EQ(h.scenes(m), (std::vector<std::string>{"Title", "LevelSelect", "Title"}));
}

// Which effect sounds the mute flag silences. Every case runs unmuted first, where all its sounds play.
struct MuteCase {
  const char* what;
  const char* scene;
  void (*play)(Harness&);
  std::vector<std::string> silenced;  // play only while the sound is on
  std::vector<std::string> always;
};

void quit_dialog_open_and_no(Harness& h) {
  h.back();
  h.advance(1);
  h.tap("no_quit");
  h.advance(1.5);
}

void level_select_unlock(Harness& h) { h.advance(3.1); }

// The hat comes first because DoneBtn is hidden until an item has been put on.
void showcase(Harness& h) {
  h.advance(svc::kSnowmanLevelOpened);
  h.tap("PHat1");
  h.tap("DoneBtn");
  h.advance(8);
}

void dress_up_finish(Harness& h) {
  h.advance(svc::kElsaLevelOpened);
  h.tap("CED2");
  h.advance(1);
  h.tap("DoneBtn");
  h.advance(6);
}

// Needs a scene whose script is a RewardedLevel, since open_offer_panel casts to that type.
void reward_closes_offer_panel(Harness& h) {
  h.advance(svc::kSnowmanLevelOpened);
  svc::open_offer_panel(h);
  h.tap("Close");
  h.advance(1);
}

TEST(MuteFlag, SilencesTheDialogsAndTheFinishButNotClicksUnlockOrTheDolls) {
  const MuteCase cases[] = {
      {"quit dialog", "Title", quit_dialog_open_and_no, {"Audio/PopupArrive"}, {"Audio/click"}},
      {"level select unlock", "LevelSelect", level_select_unlock, {}, {"Audio/unlock"}},
      {"dress-up finish", "Level1", dress_up_finish, {"Audio/PopupArrive", "Audio/done"}, {"Audio/click"}},
      {"dolls' arrival", "Level3", showcase, {}, {"Audio/click", "Audio/dollin"}},
      {"offer panel closing", "Level3", reward_closes_offer_panel, {"Audio/PopupArrive"}, {"Audio/click"}},
  };
  for (const auto& c : cases) {
    for (bool muted : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (muted ? " muted" : " with sound"));
      Harness h({.scene = "Title"});
      // Set before the scene is entered, so the scene starts with the flag as it would after a
      // change of screen.
      h.state().music_muted = muted;
      svc::enter(h, c.scene);
      const std::size_t m = h.mark();
      c.play(h);
      const auto played = h.sounds(m);
      // Checks both directions at once: with sound the count must be above zero, and muted it must
      // be exactly zero.
      for (const auto& s : c.silenced) EXPECT_EQ(svc::count_of(played, s) > 0, !muted) << s;
      for (const auto& s : c.always) EXPECT_GT(svc::count_of(played, s), 0) << s;
    }
  }
}

}  // namespace
