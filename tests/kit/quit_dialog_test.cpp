#include <gtest/gtest.h>

#include <cmath>

#include "kit.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;
namespace timing = test::timing;
using Dialog = kit::QuitDialog::State;
using kit::Taps;

Dialog dialog(Harness& h) { return kittest::kit(h).quit_dialog.state(); }

struct Change {
  std::uint64_t frame;
  Dialog state;
  bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c) {
  static const char* const names[] = {"closed", "moving", "open"};
  return out << "{frame " << c.frame << ": " << names[static_cast<int>(c.state)] << "}";
}

TEST(QuitDialogBack, OneLongPressOpensOnceAndHeldPastTheOpeningCloses) {
  Harness h;
  h.frames(1);
  const std::uint64_t start = h.engine().frame() + 1;
  const std::size_t m = h.mark();
  std::vector<Change> changes;
  Dialog last = dialog(h);
  auto watch = [&](int frames, bool held) {
    for (int i = 0; i < frames; ++i) {
      h.frames(1, {.back_held = held});
      if (dialog(h) != last) changes.push_back({h.engine().frame() - start, last = dialog(h)});
    }
  };
  // Held for 0.75 s: opening takes 0.7 s (42 frames), the next held frame starts the closing.
  watch(45, true);
  watch(60, false);
  // Closing without delay still waits one frame (a wait of 0), then 0.7 s.
  EXPECT_EQ(changes, (std::vector<Change>{
                         {0, Dialog::moving}, {42, Dialog::open}, {43, Dialog::moving}, {43 + 1 + 42, Dialog::closed}}));
  // One arrival sound for the opening (after 0.2 s), one for the closing (the frame after it starts).
  const auto popups = h.events("sound", m);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0]["frame"].get<std::uint64_t>() - start, 12u);
  EXPECT_EQ(popups[1]["frame"].get<std::uint64_t>() - start, 44u);
  EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 12.0f);
  EXPECT_EQ(kittest::kit(h).taps, Taps::game);
}

TEST(QuitDialogBack, ShortPressLeavesTheDialogOpen) {
  Harness h;
  h.frames(1);
  h.back(0.3);
  h.advance(1);
  EXPECT_EQ(dialog(h), Dialog::open);
  EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 0.0f);
  EXPECT_EQ(h.obj("AD-bg").position(), (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(kittest::kit(h).taps, Taps::dialog);  // only the dialog's buttons answer
}

// A moment from which on the Back key is off, reached from a booted title, and how long it stays off.
struct Refused {
  const char* when;
  void (*reach)(Harness&);
  double seconds;
};

const Refused kRefused[] = {
    {"title opening after a replay",
     [](Harness& h) {
       h.state().from_replay = true;
       kittest::enter(h, "Title");
     },
     timing::kTitleOpeningAfterReplay - timing::kShortOf},
    // Through the curtain and the level select's opening.
    {"title closing after Play",
     [](Harness& h) {
       h.frames(1);
       h.tap("PlayBtn");
     },
     timing::kTitleToLevelSelect + timing::kLevelSelectOpening - timing::kShortOf},
    {"level select opening", [](Harness& h) { kittest::enter(h, "LevelSelect"); },
     timing::kLevelSelectOpening - timing::kShortOf},
    {"level select closing after the level tap",
     [](Harness& h) {
       kittest::enter(h, "LevelSelect");
       h.advance(3.1);
       h.tap("Level1");
     },
     timing::kLevelSelectToLevel - timing::kShortOf},
    {"Elsa level opening", [](Harness& h) { kittest::enter(h, "Level1"); },
     timing::kElsaLevelOpening - timing::kShortOf},
    // The finish show, the curtain and the level select's opening.
    {"Elsa level finish",
     [](Harness& h) {
       kittest::enter(h, "Level1");
       h.advance(timing::kElsaLevelOpening + timing::kPast);
       h.tap("CED2");
       h.tap("DoneBtn");
     },
     timing::kDressUpFinish + timing::kLevelSelectOpening - timing::kShortOf},
    {"snowman level opening", [](Harness& h) { kittest::enter(h, "Level3"); },
     timing::kSnowmanLevelOpening - timing::kShortOf},
    // The way out of the showcase and the title's opening behind the curtain.
    {"replay from the showcase",
     [](Harness& h) {
       kittest::enter(h, "Level3");
       h.advance(timing::kSnowmanLevelOpening + timing::kPast);
       h.tap("PHat1");
       h.tap("DoneBtn");
       h.advance(8);
       h.tap("ReLoadBtn");
     },
     timing::kShowcaseToTitle + timing::kTitleOpeningAfterReplay - timing::kShortOf},
};

TEST(QuitDialogBack, DoesNothingWhileASceneOpensOrClosesOrDuringTheReplay) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.when);
    Harness h;
    c.reach(h);
    const int frames = static_cast<int>(std::lround(c.seconds * 60));
    for (int i = 0; i < frames; ++i) {
      h.frames(1, {.back_held = true});
      ASSERT_NE(h.inspect().script(), nullptr);
      ASSERT_EQ(dialog(h), Dialog::closed) << "at " << h.inspect().scene_name() << " " << h.time();
      ASSERT_FLOAT_EQ(h.obj("Quit").position().y, 12.0f);
    }
  }
}

// Opens the dialog on the title and returns with it open.
void open_dialog(Harness& h) {
  h.frames(1);
  h.back();
  h.advance(0.8);
  ASSERT_EQ(dialog(h), Dialog::open);
}

TEST(QuitDialogButtons, NoGivesTapsBackOnePointTwoSecondsAfterTheTap) {
  Harness h({.parental_gate = false});
  open_dialog(h);
  const std::size_t m = h.mark();
  h.tap("no_quit");
  const std::uint64_t tap = h.engine().frame();
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  EXPECT_NE(kittest::kit(h).taps, Taps::dialog);  // a second tap on the dialog does nothing
  h.frames(71);                                // up to 1.2 s after the tap, one frame short
  EXPECT_NE(kittest::kit(h).taps, Taps::game);
  h.frames(1);
  EXPECT_EQ(kittest::kit(h).taps, Taps::game);
  EXPECT_EQ(dialog(h), Dialog::closed);
  const auto popup = h.events("sound", m).at(1);
  EXPECT_EQ(popup["clip"], "Audio/PopupArrive");
  EXPECT_EQ(popup["frame"].get<std::uint64_t>() - tap, 30u);  // the dialog leaves 0.5 s after the tap
  EXPECT_FLOAT_EQ(h.obj("Quit").position().y, 12.0f);
  EXPECT_FLOAT_EQ(h.obj("AD-bg").position().y, 12.0f);
  const std::size_t n = h.mark();
  h.tap("MGBtn");
  EXPECT_EQ(h.urls(n), std::vector<std::string>{h.state().settings.play_store});
}

TEST(QuitDialogButtons, YesQuitsInTheFrameOfTheTapEvenMuted) {
  Harness h;
  h.state().music_muted = true;
  open_dialog(h);
  const std::size_t m = h.mark();
  h.tap("yes_quit");
  EXPECT_TRUE(h.engine().has_quit());
  const auto quit = h.events("quit", m);
  ASSERT_EQ(quit.size(), 1u);
  EXPECT_EQ(quit[0]["frame"], h.engine().frame());
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
}

}  // namespace
