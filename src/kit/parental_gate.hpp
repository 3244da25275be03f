#pragma once
// The grown-ups' gate before an address leaves the game: a small card over the game asks a sum written in words
// ("seven plus five") and offers six number buttons. Only the right number opens the address; a wrong one, a tap
// outside the card or Back closes it and the game goes on. While it is up it takes every tap and Back, so nothing
// under it reacts. A child who cannot read yet cannot answer it, and a guess opens nothing five times in six.
//
// The card is drawn over the scene like the ads card, in screen pixels, from the screen's size alone.

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine.hpp"
#include "platform/platform.hpp"

namespace kit {

class ParentalGate {
 public:
  static constexpr int kChoices = 6;

  // `enabled` false: a link opens its address at once.
  ParentalGate(eng::Engine& engine, bool enabled) : engine_(engine), enabled_(enabled) {}

  // A link button's tap: the card asks first, or the address opens now when the gate is off.
  void ask(const std::string& address);
  bool showing() const { return !address_.empty(); }

  // A press or Back while the card is up; true when the card took it (always, while it is up).
  bool take_input(const plat::FrameInput& in);
  // False when no card is up.
  bool draw(plat::Platform& platform) const;

  // Where the card and its buttons are on the screen, in pixels.
  struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    float centre_x() const { return x + w / 2; }
    float centre_y() const { return y + h / 2; }
  };
  Box card() const;
  Box button(int i) const;
  // The number each button shows, and which one is right (for scripted checks and tests).
  int number(int i) const { return numbers_[static_cast<std::size_t>(i)]; }
  int right_button() const;
  const std::string& question() const { return question_; }

 private:
  void close(const char* how);
  void draw_art(plat::Platform& p, const char* path, const Box& box) const;

  eng::Engine& engine_;
  bool enabled_;
  std::string address_;  // empty while no card is up
  std::string question_;
  int answer_ = 0;
  std::array<int, kChoices> numbers_{};
  std::uint32_t asked_ = 0;
};

}  // namespace kit
