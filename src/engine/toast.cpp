#include "engine/toast.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

void Toast::show(const std::string& text, double now, double seconds) {
  text_ = text;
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
  const float h = s.h * 0.06f;
  const float w = std::min(s.w * 0.9f, h * 0.32f * static_cast<float>(text_.size()) + h);
  const float x = (s.w - w) / 2;
  // The toast keeps off the buttons; when they move under it (they come back after a picture), it glides aside.
  const float target = place(world, camera, x, w, h);
  if (y_ < 0) y_ = target;
  else y_ += (target - y_) * (1 - static_cast<float>(std::exp(-(now - drawn_at_) * 14)));
  drawn_at_ = now;
  platform.fill_rect(x, y_, w, h, style.box);
  platform.draw_text(text_, s.w / 2.0f, y_ + h / 2, h * 0.5f, style.text);
}

}  // namespace eng
