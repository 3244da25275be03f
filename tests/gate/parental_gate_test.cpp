#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "harness/harness.hpp"
#include "kit/parental_gate.hpp"

namespace {

using test::Harness;
using kit::ParentalGate;
using kit::gate::Box;

ParentalGate& gate(Harness& h) { return h.game().gate(); }

void tap_box(Harness& h, const Box& b) { h.tap_at(b.centre_x(), b.centre_y()); }

// Taps keys on the card: a digit types it, '<' takes the last one back, '=' is OK.
void type(Harness& h, const std::string& keys) {
  for (const char c : keys) {
    const int k = c == '<' ? ParentalGate::kCorrectKey : c == '=' ? ParentalGate::kOkKey : c - '0';
    tap_box(h, gate(h).key(k));
  }
}

std::string right_answer(Harness& h) { return std::to_string(gate(h).answer()) + "="; }
std::string wrong_answer(Harness& h) { return std::to_string(gate(h).answer() + 1) + "="; }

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

bool shows_keys(Harness& h) {
  for (const kit::gate::Line& l : gate(h).lines())
    if (l.text == "7") return true;
  return false;
}

// A link in every scene that has it asks first, and opens only after the right answer is typed and OK tapped:
// the button's click, the card's opening, a click for each key, the answer and then the address, in that order.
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
    const std::string answer = std::to_string(gate(h).answer());
    type(h, answer);
    EXPECT_EQ(gate(h).typed(), answer);
    EXPECT_TRUE(h.urls(m).empty()) << "no address before OK";
    type(h, "=");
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
    std::vector<std::string> expected{"Audio/click", "open"};
    expected.insert(expected.end(), answer.size() + 1, "Audio/click");
    expected.insert(expected.end(), {"answer", "url"});
    EXPECT_EQ(order, expected);
    const auto clicks = h.events("sound", m);
    EXPECT_EQ(sound_line(clicks.at(1)), sound_line(clicks.at(0))) << "a key clicks as the link button did";
    const auto events = h.events("gate", m);
    EXPECT_EQ(events.at(0)["address"], address);
    EXPECT_NE(events.at(0)["question"].get<std::string>().find(" plus "), std::string::npos);
    EXPECT_EQ(events.at(1)["answer"], std::stoi(answer)) << "the answer as the number typed";
    EXPECT_EQ(events.at(1)["right"], true);
  }
}

// A wrong number, a tap beside the card or Back close the card, open nothing, and the game goes on. Only the keys
// click; with the music muted they click as the game's buttons then do. Only a wrong answer makes the next card wait.
TEST(ParentalGate, AWrongAnswerATapOutsideOrBackOpensNothing) {
  enum class Way { wrong, outside, back };
  for (const Way way : {Way::wrong, Way::outside, Way::back}) {
    SCOPED_TRACE(static_cast<int>(way));
    Harness h({.width = 1280, .height = 720});
    h.frames(1);
    const std::size_t m = h.mark();
    h.tap("fbBtn");
    const std::string wrong = wrong_answer(h);
    if (way == Way::wrong) type(h, wrong);
    else if (way == Way::outside) h.tap_at(5, 700);
    else h.back(0.5);
    EXPECT_FALSE(gate(h).showing());
    h.advance(1);
    EXPECT_TRUE(h.urls(m).empty());
    EXPECT_EQ(h.sounds(m).size(), way == Way::wrong ? 1 + wrong.size() : 1u) << "the link button's click, the keys'";
    const auto events = h.events("gate", m);
    ASSERT_EQ(events.size(), 2u);
    if (way == Way::wrong) {
      EXPECT_EQ(events[1]["answer"], gate(h).answer() + 1);
      EXPECT_EQ(events[1]["right"], false);
    } else {
      EXPECT_EQ(events[1]["by"], way == Way::back ? "back" : "outside");
    }
    // Back that closed the card never reached the quit dialog; the game takes taps again.
    EXPECT_TRUE(h.obj("Quit").position().y > 6) << "the quit dialog stayed away";
    const std::size_t n = h.mark();
    h.tap("MusicBtn");
    EXPECT_TRUE(h.state().music_muted);
    EXPECT_EQ(h.sounds(n), std::vector<std::string>{"Audio/click"});
    // Asked again, it asks again; after a wrong answer its keys come once the pause is over.
    h.tap("MGBtn");
    EXPECT_TRUE(gate(h).showing());
    EXPECT_EQ(gate(h).wait_left() > 0, way == Way::wrong);
    h.advance(ParentalGate::kWrongPause);
    const std::size_t again = h.mark();
    type(h, wrong_answer(h));
    EXPECT_TRUE(h.urls(m).empty());
    const auto clicks = h.events("sound", again);
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(sound_line(clicks[1]), sound_line(clicks[0])) << "with the music muted too";
  }
}

// After a wrong answer a card that opens tells the grown-up how long to wait, counting down, and takes no key until
// then; the keys come by themselves and the right answer opens the address.
TEST(ParentalGate, AfterAWrongAnswerTheKeysWaitAFewSeconds) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  h.tap("fbBtn");
  type(h, wrong_answer(h));
  h.advance(1);
  const std::size_t m = h.mark();
  h.tap("fbBtn");
  ASSERT_TRUE(gate(h).showing());
  auto wait_line = [&h]() -> std::string {
    for (const kit::gate::Line& l : gate(h).lines())
      if (l.text.starts_with("Try again in")) return l.text;
    return "";
  };
  EXPECT_EQ(wait_line(), "Try again in 4 seconds");
  EXPECT_FALSE(shows_keys(h));
  // Where the keys were, nothing answers: no click, no digit, the card stays.
  type(h, right_answer(h));
  EXPECT_TRUE(gate(h).showing());
  EXPECT_EQ(gate(h).typed(), "");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"}) << "only the link button's";
  EXPECT_EQ(gate_actions(h, m), std::vector<std::string>{"open"});
  h.advance(3.05);
  EXPECT_EQ(wait_line(), "Try again in 1 second");
  h.advance(1);
  EXPECT_EQ(wait_line(), "");
  EXPECT_TRUE(shows_keys(h));
  type(h, right_answer(h));
  EXPECT_EQ(h.urls(m), std::vector<std::string>{h.state().settings.facebook});
  // A right answer leaves no wait behind.
  h.tap("fbBtn");
  EXPECT_EQ(gate(h).wait_left(), 0);
}

// The field shows the digits typed, at most four; the correct key takes the last one back; OK with nothing typed
// does nothing but click. A number typed with a slip, corrected, is the number the trace gets.
TEST(ParentalGate, TheFieldTakesFourDigitsAndTheCorrectKeyTakesOneBack) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  h.tap("fbBtn");
  const std::size_t m = h.mark();
  struct Step {
    const char* keys;
    const char* typed;
  } steps[] = {{"12345", "1234"}, {"<", "123"}, {"<<<<", ""}, {"=", ""}, {"90", "90"}, {"<<", ""}};
  for (const Step& s : steps) {
    type(h, s.keys);
    EXPECT_EQ(gate(h).typed(), s.typed) << "after " << s.keys;
  }
  EXPECT_TRUE(gate(h).showing());
  EXPECT_EQ(gate_actions(h, m), std::vector<std::string>{});
  EXPECT_EQ(h.sounds(m).size(), 15u) << "every key clicks";
  const std::string answer = std::to_string(gate(h).answer());
  type(h, answer.substr(0, 1) + "9<" + answer.substr(1) + "=");
  const auto events = h.events("gate", m);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["answer"], gate(h).answer());
  EXPECT_EQ(events[0]["right"], true);
  EXPECT_EQ(h.urls(m).size(), 1u);
}

// While the card is up nothing under it takes a tap: a tap on its words over the play button neither pops nor
// plays the button, and the card stays.
TEST(ParentalGate, TakesNoOtherTapWhileOpen) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  h.tap("fbBtn");
  const Box card = gate(h).card();
  const eng::Rect play = h.engine().world().collider_rect(h.obj("PlayBtn"));
  const eng::Vec2 at = h.engine().camera().to_screen({(play.x0 + play.x1) / 2, (play.y0 + play.y1) / 2, 0});
  ASSERT_TRUE(card.contains(at.x, at.y)) << "the play button lies under the card";
  for (int k = 0; k < ParentalGate::kKeys; ++k) ASSERT_FALSE(gate(h).key(k).contains(at.x, at.y));
  const std::size_t m = h.mark();
  h.tap_at(at.x, at.y);
  h.advance(2);
  EXPECT_TRUE(gate(h).showing());
  EXPECT_TRUE(h.sounds(m).empty());
  EXPECT_TRUE(h.scenes(m).empty());
  EXPECT_EQ(gate_actions(h, m), std::vector<std::string>{});
}

bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Box inset(const Box& b, float by) { return {b.x + by, b.y + by, b.w - 2 * by, b.h - 2 * by}; }

// The card fits every screen shape, its keys are large enough for a finger, and every line of words it can show
// (any sum, a full field, the wait) keeps inside the dashed border with a margin, clear of the other words, the
// picture, the field's edge and the keys.
TEST(ParentalGate, FitsEveryShapeWithItsWordsInsideTheCard) {
  std::vector<std::string> sums;
  for (int tens = 40; tens <= 90; tens += 10)
    for (int other = 11; other <= 99; ++other)
      if (other % 10 && tens + other >= 100) sums.push_back(ParentalGate::sum_in_words(tens, other));
  ASSERT_EQ(ParentalGate::sum_in_words(70, 56), "seventy plus fifty-six");
  ASSERT_EQ(ParentalGate::sum_in_words(90, 13), "ninety plus thirteen");
  const plat::Rgba ink{0, 0, 0, 255};
  for (const auto& [w, h] : {std::pair{1280, 720}, {1920, 1080}, {1024, 768}, {900, 900}, {1250, 1000},
                             {2400, 1080}, {2520, 1080}, {844, 390}, {640, 480}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const kit::gate::Layout l = kit::gate::layout({w, h});
    EXPECT_GE(l.card.x, 0);
    EXPECT_GE(l.card.y, 0);
    EXPECT_LE(l.card.x + l.card.w, static_cast<float>(w));
    EXPECT_LE(l.card.y + l.card.h, static_cast<float>(h));
    ASSERT_TRUE(l.card.contains(l.inside));
    // A margin of a few of the art's pixels, on the screen.
    const float margin = 6 * l.scale;
    const Box room = inset(l.inside, margin);
    const float world_unit = static_cast<float>(h) / 7.2f;
    for (int k = 0; k < ParentalGate::kKeys; ++k) {
      const Box& key = l.keys[static_cast<std::size_t>(k)];
      EXPECT_GE(key.w, 0.9f * world_unit) << "a finger's size";
      EXPECT_TRUE(room.contains(key)) << "key " << k;
      for (int j = 0; j < k; ++j) EXPECT_FALSE(overlap(key, l.keys[static_cast<std::size_t>(j)]));
    }
    for (const Box* b : {&l.picture, &l.entry}) EXPECT_TRUE(room.contains(*b));

    // The lines that share the card at once, each checked against its place and the rest.
    std::vector<std::vector<kit::gate::Line>> cards;
    for (const std::string& sum : sums) {
      std::vector<kit::gate::Line> lines{l.title(ink), l.typed("8888", ink), l.wait("Try again in 5 seconds", ink)};
      for (const kit::gate::Line& q : l.question(sum, ink)) lines.push_back(q);
      cards.push_back(lines);
    }
    for (int k = 0; k < 10; ++k) {
      const kit::gate::Line label = l.key_label(k, ink);
      const Box box = kit::gate::text_box(label);
      EXPECT_TRUE(inset(l.keys[static_cast<std::size_t>(k)], margin).contains(box)) << "the " << k << " on its key";
      EXPECT_GE(label.px, 0.25f * l.keys[0].h) << "a digit to read at a glance";
    }
    for (const auto& lines : cards) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const kit::gate::Line& line = lines[i];
        SCOPED_TRACE(line.text);
        const Box box = kit::gate::text_box(line);
        EXPECT_TRUE(room.contains(box)) << "inside the dashed border with a margin";
        EXPECT_TRUE(inset(line.place, margin).contains(box)) << "inside its own place";
        EXPECT_GE(line.px, 12.0f * l.scale) << "still to be read";
        EXPECT_FALSE(overlap(box, l.picture));
        const bool in_field = line.text == "8888", waiting = line.text.starts_with("Try again");
        if (in_field) {
          EXPECT_TRUE(inset(l.entry, margin).contains(box));
        } else {
          EXPECT_FALSE(overlap(box, l.entry));
        }
        if (!waiting) {
          for (const Box& key : l.keys) EXPECT_FALSE(overlap(box, key));
        }
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(box, kit::gate::text_box(lines[j])));
      }
    }
  }
}

// The lines the card shows are the ones laid out: the title, the sum over two lines at one size, the digits typed,
// and the keys' digits; the sums differ from card to card, each a three-digit answer.
TEST(ParentalGate, AsksASumOfWholeTensAndANumberWithAThreeDigitAnswer) {
  Harness h({.width = 1280, .height = 720});
  h.frames(1);
  std::set<std::string> asked;
  for (int i = 0; i < 40; ++i) {
    h.tap("fbBtn");
    ASSERT_TRUE(gate(h).showing());
    const int answer = gate(h).answer();
    EXPECT_GE(answer, 100);
    EXPECT_LE(answer, 189);
    asked.insert(gate(h).question());
    h.back();
    h.frames(3);
  }
  EXPECT_GE(asked.size(), 30u) << "a new sum at each card";
  h.tap("fbBtn");
  type(h, "12");
  std::vector<std::string> texts;
  for (const kit::gate::Line& l : gate(h).lines()) texts.push_back(l.text);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "For grown-ups");
  const std::string& q = gate(h).question();
  EXPECT_EQ(texts[1], "What is " + q.substr(0, q.find(" plus ")));
  EXPECT_EQ(texts[2], q.substr(q.find(" plus ") + 1) + "?");
  EXPECT_EQ(texts[3], "12");
  EXPECT_EQ(gate(h).lines()[1].px, gate(h).lines()[2].px);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.size() == 1; }), 10);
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
