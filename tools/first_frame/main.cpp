// first-frame-files ASSETS [SCENE]: the image files the scene's first frame shows, relative to ASSETS, one a line.
// The browser build packs these so that the first screen arrives in one request before anything else.

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "platform/headless/headless_platform.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: first-frame-files ASSETS [SCENE]\n";
    return 2;
  }
  const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
  const std::string scene = argc > 2 ? argv[2] : "Title";
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "first-frame-files";
  eng::EngineOptions options;
  options.assets = assets.string();
  options.data_dir = data.string();
  options.fixed_step = 1.0 / 60.0;
  std::string error;
  const auto app = game::boot(
      {.platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{1920, 1080, false, data.string()}),
       .jobs = std::make_unique<eng::ThreadJobs>(),
       .engine = std::move(options),
       .scene = scene,
       .trace_in_memory = false},
      error);
  if (!app) {
    std::cerr << "first-frame-files: " << error << "\n";
    return 2;
  }
  eng::Engine& engine = *app->engine;
  // As the browser's start does: the sprites on the screen before the first frame, nothing decoded ahead.
  std::set<std::string> files;
  for (const eng::Renderer::ScreenSprite& s : engine.screen_sprites()) {
    const std::string file = engine.resources().file_for_sprite(s.sprite->path);
    if (!file.empty()) files.insert(std::filesystem::relative(file, assets).generic_string());
  }
  if (files.empty()) {
    std::cerr << "first-frame-files: " << scene << " shows no image\n";
    return 1;
  }
  for (const std::string& f : files) std::cout << f << "\n";
  return 0;
}
