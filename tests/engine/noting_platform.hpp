#pragma once
// The one fake platform of the engine's tests: the headless backend, noting what it is asked to draw (each quad or
// flat rectangle, and whether into a picture), the pictures made, drawn into and released, and what each present
// put on the screen.

#include <string>
#include <vector>

#include "platform/headless/headless_platform.hpp"

namespace test {

struct NotingPlatform final : plat::HeadlessPlatform {
  explicit NotingPlatform(plat::HeadlessOptions o) : plat::HeadlessPlatform(std::move(o)) {}

  struct Draw {
    plat::TextureId texture;  // 0: a flat rectangle
    plat::Quad quad;
    bool into_target;
  };
  std::vector<Draw> draws;  // since the frame began
  struct Text {
    std::string text;
    float centre_x, pixel_height;
  };
  std::vector<Text> texts;  // since the frame began
  int targets_made = 0, compositions = 0, presents = 0;
  plat::Size target_size;                // of the last picture made
  std::vector<plat::TextureId> released;  // pictures released
  std::vector<int> quads_presented;       // quads and rectangles on the screen at each present

  plat::TextureId create_target(int w, int h) override {
    ++targets_made;
    target_size = {w, h};
    return kFirstTarget + targets_made;
  }
  void begin_target(plat::TextureId) override {
    ++compositions;
    in_target_ = true;
  }
  void end_target() override { in_target_ = false; }
  void release_texture(plat::TextureId texture) override {
    if (texture > kFirstTarget) released.push_back(texture);
    plat::HeadlessPlatform::release_texture(texture);
  }
  void begin_draw(plat::Rgba clear) override {
    draws.clear();
    texts.clear();
    plat::HeadlessPlatform::begin_draw(clear);
  }
  void draw_quad(plat::TextureId texture, const plat::Quad& quad) override {
    note(texture, quad);
    plat::HeadlessPlatform::draw_quad(texture, quad);
  }
  // Flat sprites come as rectangles.
  void fill_rect(float x, float y, float w, float h, plat::Rgba colour) override {
    note(0, {{x, x + w, x + w, x}, {y, y, y + h, y + h}});
    plat::HeadlessPlatform::fill_rect(x, y, w, h, colour);
  }
  void draw_text(const std::string& text, float centre_x, float, float pixel_height, plat::Rgba) override {
    texts.push_back({text, centre_x, pixel_height});
  }
  void present() override {
    ++presents;
    quads_presented.push_back(quads_);
    quads_ = 0;
  }

  // This frame's draws onto the screen.
  std::vector<Draw> on_screen() const {
    std::vector<Draw> out;
    for (const Draw& d : draws)
      if (!d.into_target) out.push_back(d);
    return out;
  }

 private:
  static constexpr plat::TextureId kFirstTarget = 1000;
  void note(plat::TextureId texture, const plat::Quad& quad) {
    draws.push_back({texture, quad, in_target_});
    if (!in_target_) ++quads_;
  }
  bool in_target_ = false;
  int quads_ = 0;
};

}  // namespace test
