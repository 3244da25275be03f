#include "kit/parental_gate_layout.hpp"

#include <algorithm>
#include <cmath>

#include "platform/game_font.hpp"

namespace kit::gate {

namespace {

// The card's art ("Sprites/UI/GateCard") is 760 by 600; everything on it is placed in its pixels.
constexpr float kArtW = 760, kArtH = 600;
// The height of the game's world at 100 pixels a unit: the card is drawn as tall as the world's art would be.
constexpr float kWorldArtH = 720;
// The card may take this much of a narrow screen's width.
constexpr float kWidthShare = 0.97f;

constexpr Box kInside{32, 46, 696, 516};  // inside the dashed border
// Between the snow on the card's top corners.
constexpr Box kTitle{180, 62, 400, 58};
constexpr Box kPicture{52, 132, 170, 170};
// The two lines of the sum; their places overlap, their words do not.
constexpr Box kQuestion[2] = {{236, 126, 480, 62}, {236, 180, 480, 62}};
constexpr Box kEntry{296, 238, 360, 70};
constexpr Box kKeypad{44, 318, 672, 216};
constexpr float kKey = 102, kKeyGap = 12;
// A key's face, in the key's own art ("Sprites/UI/GateKey", 130 by 130): its shadow is below.
constexpr Box kKeyFace{21.0f / 130, 18.0f / 130, 88.0f / 130, 88.0f / 130};

// The words' own sizes (ems, in the art's pixels), before any line is made smaller to fit.
constexpr float kTitlePx = 40, kQuestionPx = 34, kTypedPx = 44, kKeyPx = 42, kWaitPx = 36;

// The keys in the order of the keypad, left to right, top row first.
constexpr int kKeyOrder[kKeys] = {1, 2, 3, 4, 5, kCorrectKey, 6, 7, 8, 9, 0, kOkKey};

// The largest whole-pixel em up to `px` at which `text` fits `place` with the margin on every side.
float fitted(const std::string& text, float px, const Box& place, float margin) {
  const float room_w = place.w - 2 * margin, room_h = place.h - 2 * margin;
  float size = std::floor(px);
  while (size > 1 && (plat::text_width(text, size) > room_w || plat::line_height(size) > room_h)) --size;
  return size;
}

// A box in the card's art's pixels on the screen.
Box art_to_screen(const Layout& l, const Box& b) {
  return {l.card.x + b.x * l.scale, l.card.y + b.y * l.scale, b.w * l.scale, b.h * l.scale};
}

}  // namespace

Layout layout(plat::Size screen) {
  const float sw = static_cast<float>(screen.w), sh = static_cast<float>(screen.h);
  Layout l;
  l.scale = std::min(sh / kWorldArtH, kWidthShare * sw / kArtW);
  l.card = {(sw - kArtW * l.scale) / 2, (sh - kArtH * l.scale) / 2, kArtW * l.scale, kArtH * l.scale};
  l.inside = art_to_screen(l, kInside);
  l.picture = art_to_screen(l, kPicture);
  l.entry = art_to_screen(l, kEntry);
  l.keypad = art_to_screen(l, kKeypad);
  for (int slot = 0; slot < kKeys; ++slot) {
    const float row = static_cast<float>(slot / 6), column = static_cast<float>(slot % 6);
    const Box key{kKeypad.x + column * (kKey + kKeyGap), kKeypad.y + row * (kKey + kKeyGap), kKey, kKey};
    l.keys[static_cast<std::size_t>(kKeyOrder[slot])] = art_to_screen(l, key);
  }
  return l;
}

namespace {

Line fit_line(const Layout& l, std::string text, const Box& place, float px, plat::Rgba colour) {
  const float size = fitted(text, px * l.scale, place, kTextMargin * l.scale);
  return {std::move(text), place, size, colour};
}

}  // namespace

Line Layout::title(plat::Rgba colour) const {
  return fit_line(*this, "For grown-ups", art_to_screen(*this, kTitle), kTitlePx, colour);
}

std::vector<Line> Layout::question(const std::string& sum, plat::Rgba colour) const {
  const std::size_t plus = sum.find(" plus ");
  const std::string first = "What is " + sum.substr(0, plus), second = sum.substr(plus + 1) + "?";
  Line a = fit_line(*this, first, art_to_screen(*this, kQuestion[0]), kQuestionPx, colour);
  Line b = fit_line(*this, second, art_to_screen(*this, kQuestion[1]), kQuestionPx, colour);
  // One sentence: both lines at one size.
  a.px = b.px = std::min(a.px, b.px);
  return {a, b};
}

Line Layout::typed(const std::string& digits, plat::Rgba colour) const {
  return fit_line(*this, digits, entry, kTypedPx, colour);
}

Line Layout::key_label(int key, plat::Rgba colour) const {
  const Box& k = keys[static_cast<std::size_t>(key)];
  const Box face{k.x + k.w * kKeyFace.x, k.y + k.h * kKeyFace.y, k.w * kKeyFace.w, k.h * kKeyFace.h};
  return fit_line(*this, std::to_string(key), face, kKeyPx, colour);
}

Line Layout::wait(const std::string& text, plat::Rgba colour) const {
  return fit_line(*this, text, keypad, kWaitPx, colour);
}

Box text_box(const Line& line) {
  const float w = plat::text_width(line.text, line.px), h = plat::line_height(line.px);
  return {line.place.centre_x() - w / 2, line.place.centre_y() - h / 2, w, h};
}

}  // namespace kit::gate
