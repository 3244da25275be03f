#pragma once
// The toast: a short message over everything, near the bottom, that keeps off the buttons and goes after its time.

#include <string>

#include "engine/camera.hpp"
#include "engine/world.hpp"
#include "platform/platform.hpp"

namespace eng {

// `text` as it fits in `width` pixels at that em size: whole, or with its middle cut out for an ellipsis.
std::string fit_in_middle(const std::string& text, float width, float pixel_height);

// The toast's look: the game gives its palette.
struct ToastStyle {
  plat::Rgba box{0, 0, 0, 200};
  plat::Rgba text{255, 255, 255, 255};
};

class Toast {
 public:
  void show(const std::string& text, double now, double seconds);
  bool showing(double now) const { return !text_.empty() && now <= until_; }
  // The game time at which it goes.
  double ends_at() const { return until_; }
  void draw(plat::Platform& platform, World& world, const Camera& camera, double now);

  ToastStyle style;

 private:
  // The top of a toast of that size: its usual place, or the nearest one that covers no button.
  static float place(World& world, const Camera& camera, float x, float w, float h);

  std::string text_;
  std::string shown_;  // the text as it fits the screen it was last drawn on
  int shown_for_ = 0;  // that screen's width
  double until_ = -1;
  float y_ = -1;  // where it was last drawn, screen pixels
  double drawn_at_ = 0;
};

}  // namespace eng
