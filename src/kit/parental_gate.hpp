#pragma once
// The grown-ups' gate before an address leaves the game: a card over the game shows a grown-up and a child holding
// hands, so that a child goes to fetch one, and asks a sum written in words ("seventy plus fifty-six") whose answer
// is typed on a keypad of ten digits, with a key that takes the last digit back and OK. Only the right number opens
// the address; a wrong one closes the card, and for a few seconds after it a card that opens tells the grown-up to
// wait before its keys come. A tap outside the card or Back closes it and the game goes on. While it is up it takes
// every tap and Back, so nothing under it reacts.
//
// A child who cannot read yet cannot answer it, and keys tapped at random rarely make the right number: three
// digits in a row and then OK, on twelve keys, before a tap beside the card or Back closes it.
//
// The card is drawn over the scene like the ads card, in screen pixels, from the screen's size alone
// (parental_gate_layout.hpp).

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "kit/parental_gate_layout.hpp"
#include "platform/platform.hpp"

namespace kit {

class ParentalGate {
 public:
  using Box = gate::Box;
  static constexpr int kKeys = gate::kKeys;
  static constexpr int kCorrectKey = gate::kCorrectKey;
  static constexpr int kOkKey = gate::kOkKey;
  // The field takes a digit more than any answer has, so that keys tapped at random mostly make too long a number.
  static constexpr std::size_t kMaxDigits = 4;
  // After a wrong answer, the keys stay away this long (game seconds).
  static constexpr double kWrongPause = 5;

  // `enabled` false: a link opens its address at once.
  ParentalGate(eng::Engine& engine, bool enabled) : engine_(engine), enabled_(enabled) {}

  // A link button's tap: the card asks first, or the address opens now when the gate is off.
  void ask(const std::string& address);
  bool showing() const { return !address_.empty(); }

  // A press or Back while the card is up; true when the card took it (always, while it is up).
  bool take_input(const plat::FrameInput& in);
  // False when no card is up.
  bool draw(plat::Platform& platform) const;

  // Where the card and its parts are on the screen now, in pixels.
  gate::Layout layout() const { return gate::layout(engine_.screen_size()); }
  Box card() const { return layout().card; }
  // Key 0 to 9 types its digit; kCorrectKey takes the last digit back; kOkKey answers.
  Box key(int k) const { return layout().keys[static_cast<std::size_t>(k)]; }
  // Every line of words the card shows now.
  std::vector<gate::Line> lines() const;

  // A sum as the card asks it: 70 and 56 are "seventy plus fifty-six".
  static std::string sum_in_words(int tens, int other);
  // The sum asked (the trace's question), its answer (for scripted checks and tests) and the digits typed so far.
  const std::string& question() const { return question_; }
  int answer() const { return answer_; }
  const std::string& typed() const { return typed_; }
  // Seconds until the keys come, after a wrong answer (0: they are there).
  double wait_left() const;

 private:
  void press(int key);
  void close(const char* how);
  void draw_art(plat::Platform& p, const char* path, const Box& box) const;

  eng::Engine& engine_;
  bool enabled_;
  std::string address_;  // empty while no card is up
  std::string question_;
  int answer_ = 0;
  std::string typed_;
  double keys_from_ = 0;  // game time before which the keys stay away
  std::uint32_t asked_ = 0;
};

}  // namespace kit
