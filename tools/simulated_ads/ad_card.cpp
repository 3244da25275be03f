#include "ad_card.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace ads {
namespace {
// Game times are frame counts times the step; a card due on a frame must not slip to the next by rounding.
constexpr double kSlack = 1e-6;
}  // namespace

bool AdCard::open(AdKind kind, double now) {
  if (kind_) return false;
  kind_ = kind;
  opened_at_ = now;
  return true;
}

int AdCard::seconds_left(double now) const {
  if (!kind_) return 0;
  const double left = duration() - (now - opened_at_);
  return std::max(1, static_cast<int>(std::ceil(left - kSlack)));
}

std::optional<AdCard::Ended> AdCard::expire(double now) {
  if (!kind_ || now - opened_at_ + kSlack < duration()) return std::nullopt;
  const Ended ended{*kind_, true};
  kind_.reset();
  return ended;
}

std::optional<AdCard::Ended> AdCard::tap() {
  if (!kind_) return std::nullopt;
  const Ended ended{*kind_, false};
  kind_.reset();
  return ended;
}

bool AdCard::draw(plat::Platform& platform, double now) const {
  if (!kind_) return false;
  const plat::Size s = platform.screen_size();
  const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
  // Night blue from the game's palette, opaque: the game underneath is fully covered.
  platform.fill_rect(0, 0, w, h, {45, 42, 110, 255});
  const float card_w = std::min(w * 0.8f, h * 1.2f), card_h = h * 0.5f;
  const float x = (w - card_w) / 2, y = (h - card_h) / 2;
  platform.fill_rect(x, y, card_w, card_h, {123, 111, 214, 255});
  const plat::Rgba white{255, 255, 255, 255};
  platform.draw_text(*kind_ == AdKind::video ? "Video" : "Ad", w / 2, y + card_h * 0.3f, card_h * 0.28f, white);
  platform.draw_text(std::to_string(seconds_left(now)), w / 2, y + card_h * 0.68f, card_h * 0.2f, white);
  // Progress bar along the card's foot: how much of the ad has run.
  const float done = static_cast<float>(std::clamp((now - opened_at_) / duration(), 0.0, 1.0));
  const float bar_h = card_h * 0.06f, bar_y = y + card_h - bar_h * 2, bar_x = x + card_w * 0.1f;
  platform.fill_rect(bar_x, bar_y, card_w * 0.8f, bar_h, {75, 63, 158, 255});
  platform.fill_rect(bar_x, bar_y, card_w * 0.8f * done, bar_h, {255, 200, 87, 255});
  return true;
}

}  // namespace ads
