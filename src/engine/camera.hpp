#pragma once
// The camera: orthographic, looking along z, showing 3.6 world units above and below the screen's centre whatever
// the screen's size. A value made from the screen size each time it is wanted, so it never lags a resize.

#include "engine/math.hpp"
#include "platform/platform.hpp"

namespace eng {

struct Camera {
  static constexpr float kHalfHeight = 3.6f;
  plat::Size screen;

  float pixels_per_unit() const { return static_cast<float>(screen.h) / (2 * kHalfHeight); }
  float aspect() const { return static_cast<float>(screen.w) / static_cast<float>(screen.h); }
  // Half the width the screen shows, in world units.
  float half_width() const { return screen.h > 0 ? kHalfHeight * aspect() : kHalfHeight; }

  Vec3 to_world(float px, float py) const {
    const float units = 2 * kHalfHeight / static_cast<float>(screen.h);
    return {(px - screen.w * 0.5f) * units, (screen.h * 0.5f - py) * units, 0};
  }
  Vec2 to_screen(float x, float y) const {
    const float ppu = pixels_per_unit();
    return {screen.w * 0.5f + x * ppu, screen.h * 0.5f - y * ppu};
  }
  Vec2 to_screen(Vec3 p) const { return to_screen(p.x, p.y); }
};

}  // namespace eng
