#pragma once
// Where the grown-ups' card and everything on it go on a screen, in pixels, and how large each of its words is
// drawn: every line keeps inside the card's dashed border (and clear of its snow) with a margin, at every shape.
// Geometry only; the card's behaviour is in parental_gate.hpp.

#include <array>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace kit::gate {

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool contains(const Box& b) const { return b.x >= x && b.y >= y && b.x + b.w <= x + w && b.y + b.h <= y + h; }
  float centre_x() const { return x + w / 2; }
  float centre_y() const { return y + h / 2; }
};

// The keypad: keys 0 to 9 type their digit, then the key that takes the last digit back, and OK.
constexpr int kKeys = 12;
constexpr int kCorrectKey = 10;
constexpr int kOkKey = 11;

// A line of words as it is drawn: centred in its place, at an em of `px` pixels.
struct Line {
  std::string text;
  Box place;  // where it may go
  float px = 0;
  plat::Rgba colour;
};

struct Layout {
  float scale = 1;  // screen pixels per pixel of the card's art
  Box card;         // the card's art
  Box inside;       // inside its dashed border: nothing drawn on the card reaches past it
  Box picture;      // the grown-up and the child holding hands
  Box entry;        // the field that shows the digits typed
  std::array<Box, kKeys> keys;
  Box keypad;       // around the keys: where the wait is told while the keys are away

  // Places for the words, each at the largest size up to the card's own that fits its place with the margin.
  Line title(plat::Rgba colour) const;
  // The question over two lines ("What is seventy" / "plus fifty-six?"), split before " plus ".
  std::vector<Line> question(const std::string& sum, plat::Rgba colour) const;
  Line typed(const std::string& digits, plat::Rgba colour) const;
  Line key_label(int key, plat::Rgba colour) const;
  Line wait(const std::string& text, plat::Rgba colour) const;
};

Layout layout(plat::Size screen);

// The smallest margin a line keeps from the edges of its place, in pixels of the card's art.
constexpr float kTextMargin = 10;
// What a line of words takes on the screen as the game's font draws it, centred where `line` says.
Box text_box(const Line& line);

}  // namespace kit::gate
