#include "engine/toast.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/game_font.hpp"

namespace eng {

std::string fit_in_middle(const std::string& text, float width, float pixel_height) {
  if (plat::text_width(text, pixel_height) <= width) return text;
  // Whole characters (UTF-8 sequences) come out of the middle, one at a time, alternately from each side of the cut.
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  std::size_t head = (chars.size() + 1) / 2, tail = chars.size() - head;
  for (bool from_head = true; head + tail > 0; from_head = !from_head) {
    if (from_head ? head == 0 : tail == 0) from_head = !from_head;
    (from_head ? head : tail) -= 1;
    std::string shown;
    for (std::size_t i = 0; i < head; ++i) shown += chars[i];
    shown += "\u2026";
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i) shown += chars[i];
    if (plat::text_width(shown, pixel_height) <= width) return shown;
  }
  return "";
}

void Toast::show(const std::string& text, double now, double seconds) {
  text_ = text;
  shown_.clear();
  until_ = now + seconds;
  y_ = -1;
}

float Toast::place(World& world, const Camera& camera, float x, float w, float h) {
  const plat::Size s = camera.screen;
  // What a finger can tap, in screen pixels.
  std::vector<Rect> buttons;
  for (ObjectId id : world.scene_order()) {
    const Obj o = world.handle(id);
    if (!o.get()->collider || !world.active_in_hierarchy(id)) continue;
    const Rect r = world.collider_rect(o);
    const Vec2 top_left = camera.to_screen(r.x0, r.y1), bottom_right = camera.to_screen(r.x1, r.y0);
    buttons.push_back({top_left.x, top_left.y, bottom_right.x, bottom_right.y});
  }
  const auto clear = [&](float y) {
    for (const Rect& b : buttons)
      if (b.x1 > x && b.x0 < x + w && b.y1 > y && b.y0 < y + h) return false;
    return true;
  };
  // Its usual place near the bottom, or the nearest band above or below that covers no button.
  const float home = s.h * 0.86f, step = s.h * 0.01f;
  for (int k = 0; k < 100; ++k) {
    for (const float y : {home - k * step, home + k * step}) {
      if (y < s.h * 0.02f || y + h > s.h * 0.98f) continue;
      if (clear(y)) return y;
    }
  }
  return home;
}

void Toast::draw(plat::Platform& platform, World& world, const Camera& camera, double now) {
  if (!showing(now)) return;
  const plat::Size s = camera.screen;
  const float h = s.h * 0.06f, text_px = h * 0.5f;
  // Half the bar's height of room at either end of the text; a text too long for the screen loses its middle.
  const float widest = s.w * 0.9f;
  if (shown_for_ != s.w || shown_.empty()) {
    shown_ = fit_in_middle(text_, widest - h, text_px);
    shown_for_ = s.w;
  }
  const float w = std::min(widest, plat::text_width(shown_, text_px) + h);
  const float x = (s.w - w) / 2;
  // The toast keeps off the buttons; when they move under it (they come back after a picture), it glides aside.
  const float target = place(world, camera, x, w, h);
  if (y_ < 0) y_ = target;
  else y_ += (target - y_) * (1 - static_cast<float>(std::exp(-(now - drawn_at_) * 14)));
  drawn_at_ = now;
  platform.fill_rect(x, y_, w, h, style.box);
  platform.draw_text(shown_, s.w / 2.0f, y_ + h / 2, text_px, style.text);
}

}  // namespace eng
