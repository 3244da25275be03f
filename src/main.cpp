// Winter Dress-Up: starts the game in a window (SDL2) or headless, optionally driven by a play script.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/engine.hpp"
#include "engine/scripted_play.hpp"
#include "game.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace {

const char* kUsage =
    "usage: winter-dress-up [--size WxH] [--fullscreen] [--renderer auto|gpu|software]\n"
    "                       [--headless] [--render-all] [--script FILE] [--trace OUT.jsonl]\n"
    "                       [--clock \"YYYY-MM-DD HH:MM:SS\"] [--data-dir DIR] [--scene NAME]\n"
    "                       [--assets DIR] [--extra-assets DIR] [--exit-after-first-frame] [--verbose]\n";

struct Args {
  int width = 1280, height = 720;
  bool fullscreen = false, headless = false, render_all = false, exit_after_first_frame = false, verbose = false;
  std::string renderer = "auto", script, trace, clock, data_dir, scene = "Title", assets;
  std::vector<std::string> extra_assets;
};

bool parse_size(const std::string& s, int& w, int& h) {
  char x = 0, tail = 0;
  return std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &tail) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0;
}

int usage_error(const std::string& message) {
  std::cerr << "winter-dress-up: " << message << "\n" << kUsage;
  return 2;
}

std::string default_assets(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return (exe.parent_path() / "assets").string();
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--size") {
      if (!value(v) || !parse_size(v, a.width, a.height)) return usage_error("--size takes WxH, e.g. 1280x720");
    } else if (arg == "--fullscreen") {
      a.fullscreen = true;
    } else if (arg == "--headless") {
      a.headless = true;
    } else if (arg == "--exit-after-first-frame") {
      a.exit_after_first_frame = true;
    } else if (arg == "--verbose") {
      a.verbose = true;
    } else if (arg == "--render-all") {
      a.render_all = true;
    } else if (arg == "--renderer") {
      if (!value(a.renderer) || (a.renderer != "auto" && a.renderer != "gpu" && a.renderer != "software"))
        return usage_error("--renderer takes auto, gpu or software");
    } else if (arg == "--script") {
      if (!value(a.script)) return usage_error("--script takes a file");
    } else if (arg == "--trace") {
      if (!value(a.trace)) return usage_error("--trace takes a file");
    } else if (arg == "--clock") {
      if (!value(a.clock) || !eng::parse_time(a.clock))
        return usage_error("--clock takes a local time like \"2024-03-05 13:07:09\"");
    } else if (arg == "--data-dir") {
      if (!value(a.data_dir)) return usage_error("--data-dir takes a folder");
    } else if (arg == "--scene") {
      if (!value(a.scene)) return usage_error("--scene takes a scene name");
    } else if (arg == "--assets") {
      if (!value(a.assets)) return usage_error("--assets takes a folder");
    } else if (arg == "--extra-assets") {
      if (!value(v)) return usage_error("--extra-assets takes a folder");
      a.extra_assets.push_back(v);
    } else {
      return usage_error("unknown option " + arg);
    }
  }

  std::vector<eng::PlayCommand> commands;
  if (!a.script.empty()) {
    std::ifstream in(a.script);
    if (!in) return usage_error("cannot read the script " + a.script);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = eng::parse_play_script(text.str(), error);
    if (!parsed) {
      std::cerr << "winter-dress-up: " << a.script << ": " << error << "\n";
      return 2;
    }
    commands = std::move(*parsed);
  }
  if (!a.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(a.data_dir, ec);
  }

  std::unique_ptr<plat::Platform> platform;
  plat::HeadlessPlatform* headless = nullptr;
  if (a.headless) {
    auto h = std::make_unique<plat::HeadlessPlatform>(
        plat::HeadlessOptions{a.width, a.height, a.render_all, a.data_dir});
    headless = h.get();
    platform = std::move(h);
  } else {
    plat::SdlOptions o;
    o.width = a.width;
    o.height = a.height;
    o.fullscreen = a.fullscreen;
    o.verbose = a.verbose;
    o.renderer = a.renderer == "gpu"        ? plat::RendererChoice::Gpu
                 : a.renderer == "software" ? plat::RendererChoice::Software
                                            : plat::RendererChoice::Auto;
    std::string error;
    platform = plat::make_sdl_platform(o, error);
    if (!platform) {
      std::cerr << "winter-dress-up: " << error << " (to play without a window: --headless --script FILE --trace OUT)\n";
      return 1;
    }
  }

  eng::Trace trace;
  trace.keep_in_memory = false;
  if (!a.trace.empty() && !trace.open_file(a.trace)) return usage_error("cannot write the trace " + a.trace);

  eng::EngineOptions options;
  options.assets = a.assets.empty() ? default_assets(argv[0]) : a.assets;
  options.extra_roots = a.extra_assets;
  options.data_dir = a.data_dir;
  if (!a.clock.empty()) options.clock = eng::parse_time(a.clock);
  // A played script runs on the fixed step; a window follows the real clock.
  options.fixed_step = (a.headless || !a.script.empty()) ? 1.0 / 60.0 : 0.0;
  // ... and writes the picture within its frame, so that its trace is the same every run; a window never waits.
  options.settle_background_work = options.fixed_step > 0;
  options.draw_unchanged_frames = a.render_all;

  game::Game game;
  eng::Engine engine(*platform, game.registry(), options, trace);
  game.attach(engine);
  // Debug lines only when asked for; problems always.
  engine.console = [&](const std::string& text, bool problem) {
    if (!problem && !a.verbose) return;
    std::cerr << "[" << eng::Json(std::round(engine.time() * 1000) / 1000) << "] " << text << "\n";
  };
  if (!engine.boot(a.scene)) {
    std::cerr << "winter-dress-up: no scene named " << a.scene << " in " << options.assets << "/scenes\n";
    return 2;
  }

  if (!a.script.empty()) {
    auto resize = [&](int w, int h) {
      if (headless) headless->set_screen_size({w, h});
    };
    const eng::PlayResult result = eng::run_play_script(engine, commands, resize);
    trace.close();
    if (result.exit_code != 0) {
      std::cerr << "winter-dress-up: " << a.script << ": " << result.message << "\n";
      return result.exit_code;
    }
    return 0;
  }
  if (a.headless) {
    std::cerr << "winter-dress-up: --headless needs --script FILE (the game would run forever unseen)\n";
    return 2;
  }
  while (engine.step(platform->poll())) {
    if (a.exit_after_first_frame) {
      // For start-up benchmarks: when, on the monotonic clock, the first frame was on the screen.
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("first frame at %.0f\n", double(now.tv_sec) * 1e9 + double(now.tv_nsec));
      std::fflush(stdout);
      break;
    }
    platform->wait_for_input(engine.quiet_for());
  }
  trace.close();
  return 0;
}
