// A screen that changes size has its textures made again for it in the background, where the platform prepares
// images for a scale (SDL's software renderer): the old ones are drawn meanwhile and no frame decodes an image.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

// The headless platform, saying that it prepares images for a scale, and noting who prepared what.
class ScalingPlatform : public plat::HeadlessPlatform {
 public:
  ScalingPlatform() : HeadlessPlatform({640, 360, false, ""}) {}
  bool prepares_for_scale() const override { return true; }
  std::unique_ptr<plat::PreparedImage> prepare_image(const std::string& file, float scale,
                                                     std::string& error) const override {
    {
      std::lock_guard lock(mutex_);
      if (std::this_thread::get_id() == main_) ++on_main_thread_;
      ++prepared_[scale];
    }
    return HeadlessPlatform::prepare_image(file, scale, error);
  }
  int on_main_thread() const {
    std::lock_guard lock(mutex_);
    return on_main_thread_;
  }
  int prepared_for(float scale) const {
    std::lock_guard lock(mutex_);
    return prepared_.count(scale) ? prepared_.at(scale) : 0;
  }

 private:
  mutable std::mutex mutex_;
  mutable int on_main_thread_ = 0;
  mutable std::map<float, int> prepared_;
  std::thread::id main_ = std::this_thread::get_id();
};

struct Window {
  std::unique_ptr<game::App> app;
  ScalingPlatform* scaling = nullptr;  // the app's
  eng::Engine* engine = nullptr;
  Window() {
    eng::EngineOptions options;
    options.assets = GAME_ASSET_DIR;
    // A window's engine: background work is not settled within the frame.
    options.settle_background_work = false;
    auto platform = std::make_unique<ScalingPlatform>();
    scaling = platform.get();
    std::string error;
    app = game::boot({.platform = std::move(platform),
                      .jobs = std::make_unique<eng::ThreadJobs>(),
                      .engine = std::move(options),
                      .scene = "LevelSelect"},
                     error);
    EXPECT_TRUE(app) << error;
    engine = app->engine.get();
  }
  void frame() { engine->step({}); }
  // Frames until no texture is on its way, under a deadline: a small or busy machine decodes slower.
  void settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (engine->resources().pending() > 0 && std::chrono::steady_clock::now() < give_up);
    ASSERT_EQ(engine->resources().pending(), 0u);
  }
  float scale() const { return engine->camera().pixels_per_unit() / eng::Resources::kPixelsPerUnit; }
  // Texture and the scale it was made for, of every sprite on the screen.
  std::map<const eng::Sprite*, std::pair<plat::TextureId, float>> on_screen() {
    std::map<const eng::Sprite*, std::pair<plat::TextureId, float>> out;
    const eng::Resources& r = engine->resources();
    for (const auto& s : engine->screen_sprites()) out[s.sprite] = {r.texture_held(*s.sprite), r.texture_scale(*s.sprite)};
    return out;
  }
};

TEST(Rescale, AResizedScreenGetsTexturesForItsSizeFromTheBackgroundWhileTheOldOnesAreDrawn) {
  Window run;
  run.settle();
  const auto before = run.on_screen();
  ASSERT_FALSE(before.empty());
  for (const auto& [sprite, tex] : before) {
    EXPECT_NE(tex.first, 0);
    EXPECT_FLOAT_EQ(tex.second, run.scale());
  }
  const std::size_t decoded_here = run.engine->resources().decoded_here();
  const std::size_t bytes = run.scaling->texture_bytes();
  const int main_before = run.scaling->on_main_thread();

  run.scaling->set_screen_size({1280, 720});
  run.frame();
  // The frame after the resize draws what it had: no texture went missing, none waited for a decode.
  for (const auto& [sprite, tex] : run.on_screen()) EXPECT_NE(run.engine->resources().texture_held(*sprite), 0) << sprite->path;
  run.settle();
  for (const auto& [sprite, tex] : run.on_screen()) {
    SCOPED_TRACE(sprite->path);
    EXPECT_FLOAT_EQ(tex.second, run.scale());
    EXPECT_NE(tex.first, 0);
  }
  EXPECT_GE(run.scaling->prepared_for(run.scale()), static_cast<int>(before.size()));
  EXPECT_EQ(run.engine->resources().decoded_here(), decoded_here);
  EXPECT_EQ(run.scaling->on_main_thread(), main_before);
  EXPECT_GT(run.engine->resources().remade(), 0u);
  EXPECT_EQ(run.scaling->texture_bytes(), bytes) << "the old textures were let go";
}

// Sizes that come and go faster than the decodes end on textures for the last size.
TEST(Rescale, QuickResizesEndOnTheLastSize) {
  Window run;
  run.settle();
  const int main_before = run.scaling->on_main_thread();
  for (const plat::Size s : {plat::Size{1280, 720}, {900, 900}, {2520, 1080}, {640, 360}}) {
    run.scaling->set_screen_size(s);
    run.frame();
  }
  run.settle();
  for (const auto& [sprite, tex] : run.on_screen()) EXPECT_FLOAT_EQ(tex.second, run.scale()) << sprite->path;
  EXPECT_EQ(run.scaling->on_main_thread(), main_before);
}

}  // namespace
