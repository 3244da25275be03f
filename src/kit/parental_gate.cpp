#include "kit/parental_gate.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// The game's palette: dusk behind the card, dark outline and lilac words on the ice card.
constexpr plat::Rgba kDim{45, 42, 110, 160};
constexpr plat::Rgba kOutline{59, 47, 92, 255};
constexpr plat::Rgba kTitle{75, 63, 158, 255};
constexpr const char* kCardArt = "Sprites/UI/GateCard";
constexpr const char* kKeyArt = "Sprites/UI/GateKey";
constexpr const char* kEffectPlayer = "Audio Source";
constexpr const char* kClick = "Audio/click";

// A small generator of its own: the same run asks the same sums.
std::uint32_t next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

}  // namespace

void ParentalGate::ask(const std::string& address) {
  if (!enabled_) {
    engine_.open_url(address);
    return;
  }
  if (showing()) return;
  std::uint32_t seed = ++asked_ * 2654435761u + static_cast<std::uint32_t>(engine_.frame());
  const int a = 3 + static_cast<int>(next(seed) % 7), b = 2 + static_cast<int>(next(seed) % 8);
  answer_ = a + b;
  question_ = std::string(kWords[a]) + " plus " + kWords[b];
  // Five other numbers near the answer, so that none stands out; the right one in a random place.
  numbers_[0] = answer_;
  for (int i = 1; i < kChoices;) {
    const int n = answer_ - 5 + static_cast<int>(next(seed) % 11);
    if (n < 1 || std::find(numbers_.begin(), numbers_.begin() + i, n) != numbers_.begin() + i) continue;
    numbers_[static_cast<std::size_t>(i++)] = n;
  }
  std::swap(numbers_[0], numbers_[next(seed) % kChoices]);
  address_ = address;
  engine_.trace().emit("gate", {{"action", "open"}, {"address", address_}, {"question", question_}});
}

int ParentalGate::right_button() const {
  for (int i = 0; i < kChoices; ++i)
    if (numbers_[static_cast<std::size_t>(i)] == answer_) return i;
  return -1;
}

void ParentalGate::close(const char* how) {
  engine_.trace().emit("gate", {{"action", "close"}, {"by", how}});
  address_.clear();
}

bool ParentalGate::take_input(const plat::FrameInput& in) {
  if (!showing()) return false;
  if (in.back_held) {
    close("back");
    return true;
  }
  if (!in.pointer_pressed) return true;
  for (int i = 0; i < kChoices; ++i) {
    if (!button(i).contains(in.pointer_x, in.pointer_y)) continue;
    // A key clicks as every button of the game does, on the scene's effect player.
    engine_.find(kEffectPlayer).play_once(engine_.load_clip(kClick));
    const int picked = numbers_[static_cast<std::size_t>(i)];
    const bool right = picked == answer_;
    engine_.trace().emit("gate", {{"action", "answer"}, {"answer", picked}, {"right", right}});
    const std::string address = std::move(address_);
    address_.clear();
    if (right) engine_.open_url(address);
    return true;
  }
  // A tap on the card itself (its words) does nothing; anywhere else closes it.
  if (!card().contains(in.pointer_x, in.pointer_y)) close("outside");
  return true;
}

// Sized from the screen's height, so that it looks alike on every shape; a narrow screen narrows it.
ParentalGate::Box ParentalGate::card() const {
  const plat::Size s = engine_.screen_size();
  const float u = std::min(static_cast<float>(s.h) / 9.0f, static_cast<float>(s.w) / 10.0f);
  // The card's art is 560 by 340.
  const float w = 9.6f * u, h = w * 340.0f / 560.0f;
  return {(static_cast<float>(s.w) - w) / 2, (static_cast<float>(s.h) - h) / 2, w, h};
}

ParentalGate::Box ParentalGate::button(int i) const {
  const Box c = card();
  const float u = c.w / 9.6f;
  const float size = 1.3f * u, gap = 0.2f * u;
  const float row = kChoices * size + (kChoices - 1) * gap;
  return {c.x + (c.w - row) / 2 + static_cast<float>(i) * (size + gap), c.y + c.h - size - 0.75f * u, size, size};
}

// A picture of the game's art stretched over a box (the art's whole image; the trimmed part where it belongs).
void ParentalGate::draw_art(plat::Platform& p, const char* path, const Box& box) const {
  const eng::Sprite* art = engine_.load_sprite(path);
  if (!art) return;
  const float fx0 = float(art->trim.x) / float(art->pixels_w), fx1 = float(art->trim.x + art->trim.w) / float(art->pixels_w);
  const float fy0 = float(art->trim.y) / float(art->pixels_h), fy1 = float(art->trim.y + art->trim.h) / float(art->pixels_h);
  const float x0 = box.x + box.w * fx0, x1 = box.x + box.w * fx1, y0 = box.y + box.h * fy0, y1 = box.y + box.h * fy1;
  plat::Quad q;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    q.x[k] = xs[k];
    q.y[k] = ys[k];
  }
  p.draw_quad(engine_.resources().texture(*art), q);
}

bool ParentalGate::draw(plat::Platform& p) const {
  if (!showing()) return false;
  const plat::Size s = p.screen_size();
  p.fill_rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h), kDim);
  const Box c = card();
  const float u = c.w / 9.6f;
  draw_art(p, kCardArt, c);
  p.draw_text("For grown-ups", c.centre_x(), c.y + 1.25f * u, 0.6f * u, kTitle);
  p.draw_text("What is " + question_ + "?", c.centre_x(), c.y + 2.3f * u, 0.62f * u, kOutline);
  for (int i = 0; i < kChoices; ++i) {
    const Box b = button(i);
    draw_art(p, kKeyArt, b);
    // The key's face sits a little above its middle (its shadow is below).
    p.draw_text(std::to_string(numbers_[static_cast<std::size_t>(i)]), b.centre_x(), b.y + b.h * 0.477f, 0.55f * u,
                kOutline);
  }
  return true;
}

}  // namespace kit
