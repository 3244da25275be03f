#include "kit/parental_gate.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// The game's palette: dusk behind, pale ice card, dark outline, warm buttons with a white rim.
constexpr plat::Rgba kDim{45, 42, 110, 160};
constexpr plat::Rgba kOutline{59, 47, 92, 255};
constexpr plat::Rgba kCard{232, 246, 255, 255};
constexpr plat::Rgba kTitle{75, 63, 158, 255};
constexpr plat::Rgba kRim{255, 255, 255, 255};
constexpr plat::Rgba kButton{255, 200, 87, 255};

// A small generator of its own: the same run asks the same sums.
std::uint32_t next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// A rectangle with round corners, as strips that do not overlap (so a see-through colour stays even).
void rounded_rect(plat::Platform& p, float x, float y, float w, float h, float r, plat::Rgba colour) {
  r = std::min({r, w / 2, h / 2});
  constexpr int kSteps = 6;
  const float step = r / kSteps;
  for (int i = 0; i < kSteps; ++i) {
    const float dy = r - (static_cast<float>(i) + 0.5f) * step;
    const float inset = r - std::sqrt(std::max(0.0f, r * r - dy * dy));
    p.fill_rect(x + inset, y + static_cast<float>(i) * step, w - 2 * inset, step, colour);
    p.fill_rect(x + inset, y + h - static_cast<float>(i + 1) * step, w - 2 * inset, step, colour);
  }
  p.fill_rect(x, y + r, w, h - 2 * r, colour);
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
  const float w = 9.6f * u, h = 5.4f * u;
  return {(static_cast<float>(s.w) - w) / 2, (static_cast<float>(s.h) - h) / 2, w, h};
}

ParentalGate::Box ParentalGate::button(int i) const {
  const Box c = card();
  const float u = c.w / 9.6f;
  const float size = 1.3f * u, gap = 0.2f * u;
  const float row = kChoices * size + (kChoices - 1) * gap;
  return {c.x + (c.w - row) / 2 + static_cast<float>(i) * (size + gap), c.y + c.h - size - 0.6f * u, size, size};
}

bool ParentalGate::draw(plat::Platform& p) const {
  if (!showing()) return false;
  const plat::Size s = p.screen_size();
  p.fill_rect(0, 0, static_cast<float>(s.w), static_cast<float>(s.h), kDim);
  const Box c = card();
  const float u = c.w / 9.6f;
  rounded_rect(p, c.x, c.y, c.w, c.h, 0.6f * u, kOutline);
  rounded_rect(p, c.x + 0.08f * u, c.y + 0.08f * u, c.w - 0.16f * u, c.h - 0.16f * u, 0.52f * u, kCard);
  p.draw_text("For grown-ups", c.centre_x(), c.y + 0.95f * u, 0.6f * u, kTitle);
  p.draw_text("What is " + question_ + "?", c.centre_x(), c.y + 2.05f * u, 0.62f * u, kOutline);
  for (int i = 0; i < kChoices; ++i) {
    const Box b = button(i);
    rounded_rect(p, b.x - 0.06f * u, b.y - 0.06f * u, b.w + 0.12f * u, b.h + 0.12f * u, b.w / 2, kOutline);
    rounded_rect(p, b.x, b.y, b.w, b.h, b.w / 2, kRim);
    rounded_rect(p, b.x + 0.1f * u, b.y + 0.1f * u, b.w - 0.2f * u, b.h - 0.2f * u, b.w / 2, kButton);
    p.draw_text(std::to_string(numbers_[static_cast<std::size_t>(i)]), b.centre_x(), b.centre_y(), 0.62f * u,
                kOutline);
  }
  return true;
}

}  // namespace kit
