#include <gtest/gtest.h>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

TEST(DressUpStart, SetsTheSceneUp) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    const auto& level = dress::level(h);
    EXPECT_FALSE(h.obj("DoneBtn").active());
    EXPECT_FALSE(dress::part(h, d, 4).active());  // earrings
    EXPECT_FALSE(dress::part(h, d, 5).active());  // necklace
    EXPECT_TRUE(h.obj("ShelfItems/0").active());
    // With the checks on 0 and 6 around it, this covers seven shelf items, of which the first and
    // the last show at the start.
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(h.obj("ShelfItems/" + std::to_string(i)).active()) << i;
    EXPECT_TRUE(h.obj("ShelfItems/6").active());
    for (const char* lock : {"D_lock", "H_lock", "A_lock"}) EXPECT_FALSE(h.obj(lock).active()) << lock;
    EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Music");
    EXPECT_EQ(level.taps, kit::Taps::none);
    EXPECT_FALSE(level.back_enabled);
    EXPECT_EQ(level.quit_dialog.state(), kit::QuitDialog::State::closed);
  }
}

TEST(DressUpStart, MutedMusicShowsTheMuteIcon) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = "Title"});
    h.state().music_muted = true;
    // The flag has to be set before this load, because the icon is expected to be right without a
    // tap. The frame that follows lets the load take place before MusicBtn is looked up.
    h.engine().load_scene(d.scene);
    h.frames(1);
    EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Mute");
  }
}

// The opening hands taps and the Back key over after 2.5 s for Elsa and 2 s for Anna.
TEST(DressUpStart, TapsAndBackWaitForTheOpening) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    EXPECT_EQ(h.time_of("anim", "clip", "Trans_out"), 0.0);
    // Stops three frames short at 60 steps a second: an opening of 2.5 s is advanced to 2.45 s,
    // and the later 0.05 s brings it to its exact end.
    h.advance(d.opening - 0.05);
    const std::string dress_item = std::string("C") + d.letter + "D2";
    h.tap(dress_item);
    h.back();
    // The opening is silent: early taps do not even click.
    EXPECT_TRUE(h.sounds().empty());
    EXPECT_EQ(dress::outfit(h, d).dress, std::nullopt);
    EXPECT_EQ(dress::level(h).quit_dialog.state(), kit::QuitDialog::State::closed);
    h.advance(0.05);
    // Marks the trace so that the sounds read below come from the second tap alone.
    const std::size_t m = h.mark();
    h.tap(dress_item);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    EXPECT_EQ(dress::outfit(h, d).dress, 2);
  }
}

// A second visit: the doll wears the scene's look while the game state keeps the earlier choices.
TEST(DressUpStart, ADollIsNotRedressedFromTheGameState) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = "Title"});
    dress::outfit(h, d) = {.dress = 5, .hair = 3, .necklace = 2, .earrings = 4};
    h.engine().load_scene(d.scene);
    h.frames(1);
    EXPECT_EQ(dress::part(h, d, 1).sprite_name(), std::string(d.letter) + "DeDress");
    EXPECT_EQ(dress::part(h, d, 2).sprite_name(), std::string(d.letter) + "DeHair");
    EXPECT_EQ(dress::part(h, d, 3).sprite_name(), std::string(d.letter) + "DeBHair");
    EXPECT_FALSE(dress::part(h, d, 4).active());
    EXPECT_FALSE(dress::part(h, d, 5).active());
    EXPECT_EQ(dress::worn_choices(dress::outfit(h, d)), "5324");
    // What the doll shows decides what is worn: the earlier dress goes on again, with its effect.
    dress::open(h, d);
    h.tap("Next");  // dress 5 is on page 2
    EXPECT_FALSE(h.obj(std::string("C") + d.letter + "D5/0").active());  // no worn mark
    h.tap(std::string("C") + d.letter + "D5");
    EXPECT_EQ(dress::part(h, d, 1).sprite_name(), std::string(d.letter) + "Dress5");
    EXPECT_EQ(h.count_named("Dress_fx"), 1);
    EXPECT_EQ(dress::worn_choices(dress::outfit(h, d)), "5324");
  }
}

TEST(DressUpTaps, SharedButtonsAndNamesNobodyHandles) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    // The gate is off here, and both links are expected to open straight from the tap, with no
    // step in between.
    Harness h({.scene = d.scene, .parental_gate = false});
    dress::open(h, d);
    std::size_t m = h.mark();
    h.tap("fbBtn");
    h.tap("MGBtn");
    EXPECT_EQ(h.urls(m), (std::vector<std::string>{h.state().settings.facebook, h.state().settings.play_store}));
    h.tap("MusicBtn");
    EXPECT_TRUE(h.state().music_muted);
    EXPECT_EQ(h.obj("MusicBtn").sprite_name(), "Mute");
    // The dimming layer has a collider but no handler in the scene's own taps: it only pops.
    h.obj("AD-bg").set_position({0, 0, 0});
    // A new mark is needed, since the three taps above have left events of their own in the trace.
    m = h.mark();
    h.tap("AD-bg");
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    h.advance(0.05);
    EXPECT_LT(h.obj("AD-bg").local_scale().x, 0.95f);
    // That makes 0.25 s since the tap, by which time the pop must have brought the scale back to
    // exactly 1.
    h.advance(0.2);
    EXPECT_FLOAT_EQ(h.obj("AD-bg").local_scale().x, 1.0f);
    // No choice reads as 0, so "0000" shows that none of these taps reached the dressing code.
    EXPECT_EQ(dress::worn_choices(dress::outfit(h, d)), "0000");
  }
}

}  // namespace
