#include <gtest/gtest.h>

#include <algorithm>

#include "harness/harness.hpp"
#include "kit/parental_gate.hpp"

namespace {

using test::Harness;

kit::ParentalGate& gate(Harness& h) { return h.game().gate(); }

void tap_box(Harness& h, const kit::ParentalGate::Box& b) { h.tap_at(b.centre_x(), b.centre_y()); }

int wrong_button(Harness& h) { return (gate(h).right_button() + 1) % kit::ParentalGate::kChoices; }

// A sound event without its time: which clip, on which player, muted or not.
eng::Json sound_line(eng::Json e) {
  e.erase("t");
  e.erase("frame");
  return e;
}

// Gate events' actions, in order.
std::vector<std::string> gate_actions(Harness& h, std::size_t since) {
  std::vector<std::string> out;
  for (const auto& e : h.events("gate", since)) out.push_back(e["action"].get<std::string>());
  return out;
}

// A link in every scene that has it asks first, and opens only after the right answer: the button's click, the
// card's opening, the key's click, its answer and then the address, in that order in the trace.
TEST(ParentalGate, ALinkOpensOnlyAfterTheRightAnswer) {
  struct Case {
    const char* scene;
    double opened;  // when the scene takes taps
    const char* button;
  } cases[] = {{"Title", 0.1, "fbBtn"},   {"Title", 0.1, "MGBtn"},  {"LevelSelect", 2.6, "fbBtn"},
               {"Level1", 2.6, "MGBtn"},  {"Level2", 2.6, "fbBtn"}, {"Level3", 2.6, "MGBtn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.button);
    Harness h({.width = 1280, .height = 720, .scene = c.scene});
    h.advance(c.opened);
    const std::string address =
        std::string(c.button) == "fbBtn" ? h.state().settings.facebook : h.state().settings.play_store;
    const std::size_t m = h.mark();
    h.tap(c.button);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"}) << "the button pops as any tap";
    ASSERT_TRUE(gate(h).showing());
    h.advance(2);
    EXPECT_TRUE(h.urls(m).empty()) << "no address before the answer";
    tap_box(h, gate(h).button(gate(h).right_button()));
    EXPECT_FALSE(gate(h).showing());
    EXPECT_EQ(h.urls(m), std::vector<std::string>{address});
    std::vector<std::string> order;
    for (std::size_t i = m; i < h.trace().events().size(); ++i) {
      const auto& e = h.trace().events()[i];
      const std::string kind = e["event"];
      if (kind == "gate") order.push_back(e["action"].get<std::string>());
      if (kind == "url") order.push_back("url");
      if (kind == "sound") order.push_back(e["clip"].get<std::string>());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Audio/click", "open", "Audio/click", "answer", "url"}));
    const auto clicks = h.events("sound", m);
    EXPECT_EQ(sound_line(clicks.at(1)), sound_line(clicks.at(0))) << "the key clicks as the link button did";
    const auto opened = h.events("gate", m).at(0);
    EXPECT_EQ(opened["address"], address);
    EXPECT_NE(opened["question"].get<std::string>().find(" plus "), std::string::npos);
    EXPECT_EQ(h.events("gate", m).at(1)["right"], true);
  }
}

// A wrong number, a tap beside the card or Back close the card, open nothing, and the game goes on. Only the key
// clicks; with the music muted it clicks as the game's buttons then do.
TEST(ParentalGate, AWrongAnswerATapOutsideOrBackOpensNothing) {
  enum class Way { wrong, outside, back };
  for (const Way way : {Way::wrong, Way::outside, Way::back}) {
    SCOPED_TRACE(static_cast<int>(way));
    Harness h({.width = 1280, .height = 720});
    h.frames(1);
    const std::size_t m = h.mark();
    h.tap("fbBtn");
    if (way == Way::wrong) tap_box(h, gate(h).button(wrong_button(h)));
    else if (way == Way::outside) h.tap_at(5, 700);
    else h.back(0.5);
    EXPECT_FALSE(gate(h).showing());
    h.advance(1);
    EXPECT_TRUE(h.urls(m).empty());
    EXPECT_EQ(h.sounds(m).size(), way == Way::wrong ? 2u : 1u) << "the link button's click, then the key's";
    const auto events = h.events("gate", m);
    ASSERT_EQ(events.size(), 2u);
    if (way == Way::wrong) EXPECT_EQ(events[1]["right"], false);
    else EXPECT_EQ(events[1]["by"], way == Way::back ? "back" : "outside");
    // Back that closed the card never reached the quit dialog; the game takes taps again.
    EXPECT_TRUE(h.obj("Quit").position().y > 6) << "the quit dialog stayed away";
    const std::size_t n = h.mark();
    h.tap("MusicBtn");
    EXPECT_TRUE(h.state().music_muted);
    EXPECT_EQ(h.sounds(n), std::vector<std::string>{"Audio/click"});
    // Asked again, it asks again.
    const std::size_t again = h.mark();
    h.tap("MGBtn");
    EXPECT_TRUE(gate(h).showing());
    EXPECT_TRUE(h.urls(m).empty());
    tap_box(h, gate(h).button(wrong_button(h)));
    const auto clicks = h.events("sound", again);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(sound_line(clicks[1]), sound_line(clicks[0])) << "with the music muted too";
  }
}

// While the card is up nothing under it takes a tap: a tap on its words over the play button neither pops nor
// plays the button, and the card stays.
TEST(ParentalGate, TakesNoOtherTapWhileOpen) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  h.tap("fbBtn");
  const kit::ParentalGate::Box card = gate(h).card();
  const eng::Rect play = h.engine().world().collider_rect(h.obj("PlayBtn"));
  const eng::Vec2 at = h.engine().camera().to_screen({(play.x0 + play.x1) / 2, (play.y0 + play.y1) / 2, 0});
  ASSERT_TRUE(card.contains(at.x, at.y)) << "the play button lies under the card";
  for (int i = 0; i < kit::ParentalGate::kChoices; ++i) ASSERT_FALSE(gate(h).button(i).contains(at.x, at.y));
  const std::size_t m = h.mark();
  h.tap_at(at.x, at.y);
  h.advance(2);
  EXPECT_TRUE(gate(h).showing());
  EXPECT_TRUE(h.sounds(m).empty());
  EXPECT_TRUE(h.scenes(m).empty());
  EXPECT_EQ(gate_actions(h, m), std::vector<std::string>{});
}

// The card fits every screen shape and its buttons are large enough for a finger; its question has one right
// number among six different ones.
TEST(ParentalGate, FitsEveryShapeWithSixDifferentNumbers) {
  for (const auto& [w, h_px] : {std::pair{1280, 720}, {900, 900}, {1250, 1000}, {2520, 1080}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h_px));
    Harness h({.width = w, .height = h_px});
    h.frames(1);
    h.tap("fbBtn");
    const kit::ParentalGate::Box c = gate(h).card();
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.x + c.w, static_cast<float>(w));
    EXPECT_LE(c.y + c.h, static_cast<float>(h_px));
    const float world_unit = static_cast<float>(h_px) / 7.2f;
    std::vector<int> numbers;
    for (int i = 0; i < kit::ParentalGate::kChoices; ++i) {
      const kit::ParentalGate::Box b = gate(h).button(i);
      EXPECT_GE(b.w, 0.9f * world_unit) << "a finger's size";
      EXPECT_TRUE(c.contains(b.x, b.y) && c.contains(b.x + b.w - 1, b.y + b.h - 1));
      numbers.push_back(gate(h).number(i));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_GE(gate(h).right_button(), 0);
  }
}

// Off, a link opens at once, as it always did.
TEST(ParentalGate, OffALinkOpensInTheFrameOfTheTap) {
  Harness h({.width = 1280, .height = 720, .parental_gate = false});
  h.frames(1);
  const std::size_t m = h.mark();
  h.tap("fbBtn");
  EXPECT_EQ(h.urls(m), std::vector<std::string>{h.state().settings.facebook});
  EXPECT_TRUE(h.events("gate", m).empty());
}

}  // namespace
