// Winter Dress-Up: starts the game in a window (SDL2) or headless, optionally driven by a play script.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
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
    "                       [--assets DIR] [--extra-assets DIR] [--exit-after-first-frame] [--verbose]\n"
    "                       [--parental-gate on|off]\n";

struct Args {
  int width = 1280, height = 720;
  bool fullscreen = false, headless = false, render_all = false, exit_after_first_frame = false, verbose = false;
  bool parental_gate = true;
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

// One option: a flag, or one that takes a value and says what it wants when the value is wrong.
struct Option {
  const char* name;
  bool* flag = nullptr;
  std::function<bool(const std::string&)> take;  // false: the value is wrong
  const char* wants = "";
};

// Parses the command line into `a`; returns an exit code when the program should stop at once.
std::optional<int> parse_args(int argc, char** argv, Args& a) {
  auto store = [](std::string& field) { return [&field](const std::string& v) { field = v; return true; }; };
  const Option options[] = {
      {"--size", nullptr, [&](const std::string& v) { return parse_size(v, a.width, a.height); }, "WxH, e.g. 1280x720"},
      {"--fullscreen", &a.fullscreen},
      {"--headless", &a.headless},
      {"--exit-after-first-frame", &a.exit_after_first_frame},
      {"--verbose", &a.verbose},
      {"--render-all", &a.render_all},
      {"--renderer", nullptr, [&](const std::string& v) {
         a.renderer = v;
         return v == "auto" || v == "gpu" || v == "software";
       }, "auto, gpu or software"},
      {"--script", nullptr, store(a.script), "a file"},
      {"--trace", nullptr, store(a.trace), "a file"},
      {"--clock", nullptr, [&](const std::string& v) {
         a.clock = v;
         return eng::parse_time(v).has_value();
       }, "a local time like \"2024-03-05 13:07:09\""},
      {"--data-dir", nullptr, store(a.data_dir), "a folder"},
      {"--scene", nullptr, store(a.scene), "a scene name"},
      {"--assets", nullptr, store(a.assets), "a folder"},
      {"--parental-gate", nullptr, [&](const std::string& v) {
         a.parental_gate = v == "on";
         return v == "on" || v == "off";
       }, "on or off"},
      {"--extra-assets", nullptr, [&](const std::string& v) { a.extra_assets.push_back(v); return true; }, "a folder"},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    const Option* o = std::find_if(std::begin(options), std::end(options), [&](const Option& o) { return arg == o.name; });
    if (o == std::end(options)) return usage_error("unknown option " + arg);
    if (o->flag) {
      *o->flag = true;
    } else if (i + 1 >= argc || !o->take(argv[++i])) {
      return usage_error(std::string(o->name) + " takes " + o->wants);
    }
  }
  return std::nullopt;
}

// The play script's commands; an exit code when it cannot be read or has a bad line.
std::optional<int> read_script(const std::string& file, std::vector<eng::PlayCommand>& commands) {
  std::ifstream in(file);
  if (!in) return usage_error("cannot read the script " + file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto parsed = eng::parse_play_script(text.str(), error);
  if (!parsed) {
    std::cerr << "winter-dress-up: " << file << ": " << error << "\n";
    return 2;
  }
  commands = std::move(*parsed);
  return std::nullopt;
}

std::unique_ptr<plat::Platform> make_platform(const Args& a, plat::HeadlessPlatform*& headless) {
  if (a.headless) {
    auto h = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{a.width, a.height, a.render_all, a.data_dir});
    headless = h.get();
    return h;
  }
  plat::SdlOptions o;
  o.width = a.width;
  o.height = a.height;
  o.fullscreen = a.fullscreen;
  o.verbose = a.verbose;
  o.data_dir = a.data_dir;
  o.renderer = a.renderer == "gpu"        ? plat::RendererChoice::Gpu
               : a.renderer == "software" ? plat::RendererChoice::Software
                                          : plat::RendererChoice::Auto;
  std::string error;
  auto platform = plat::make_sdl_platform(o, error);
  if (!platform)
    std::cerr << "winter-dress-up: " << error << " (to play without a window: --headless --script FILE --trace OUT)\n";
  return platform;
}

eng::EngineOptions engine_options(const Args& a, const char* argv0) {
  eng::EngineOptions options;
  options.assets = a.assets.empty() ? default_assets(argv0) : a.assets;
  options.extra_roots = a.extra_assets;
  options.data_dir = a.data_dir;
  if (!a.clock.empty()) options.clock = eng::parse_time(a.clock);
  // A played script runs on the fixed step; a window follows the real clock.
  options.fixed_step = (a.headless || !a.script.empty()) ? 1.0 / 60.0 : 0.0;
  // ... and writes the picture within its frame, so that its trace is the same every run; a window never waits.
  options.settle_background_work = options.fixed_step > 0;
  options.draw_unchanged_frames = a.render_all;
  return options;
}

// The window's loop: a frame, then a sleep while nothing on the screen can change.
void run_window(eng::Engine& engine, plat::Platform& platform, bool exit_after_first_frame) {
  while (engine.step(platform.poll())) {
    if (exit_after_first_frame) {
      // For start-up benchmarks: when, on the monotonic clock, the first frame was on the screen.
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("first frame at %.0f\n", double(now.tv_sec) * 1e9 + double(now.tv_nsec));
      std::fflush(stdout);
      return;
    }
    platform.wait_for_input(engine.quiet_for());
  }
}

int run_script(eng::Engine& engine, const std::vector<eng::PlayCommand>& commands, const Args& a,
               plat::Platform& platform, eng::Trace& trace) {
  // Headless, the screen takes the size at once; a window is resized as a player would.
  auto resize = [&](int w, int h) { platform.request_size({w, h}); };
  const eng::PlayResult result = eng::run_play_script(engine, commands, resize);
  trace.close();
  if (result.exit_code != 0) std::cerr << "winter-dress-up: " << a.script << ": " << result.message << "\n";
  return result.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (auto stop = parse_args(argc, argv, a)) return *stop;
  std::vector<eng::PlayCommand> commands;
  if (!a.script.empty())
    if (auto stop = read_script(a.script, commands)) return *stop;
  if (a.headless && a.script.empty()) {
    std::cerr << "winter-dress-up: --headless needs --script FILE (the game would run forever unseen)\n";
    return 2;
  }
  if (!a.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(a.data_dir, ec);
  }
  plat::HeadlessPlatform* headless = nullptr;
  std::unique_ptr<plat::Platform> platform = make_platform(a, headless);
  if (!platform) return 1;

  eng::Trace trace;
  trace.keep_in_memory = false;
  if (!a.trace.empty() && !trace.open_file(a.trace)) return usage_error("cannot write the trace " + a.trace);

  const eng::EngineOptions options = engine_options(a, argv[0]);
  state::Settings settings;
  settings.parental_gate = a.parental_gate;
  game::Game game(settings);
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
  if (!a.script.empty()) return run_script(engine, commands, a, *platform, trace);
  run_window(engine, *platform, a.exit_after_first_frame);
  trace.close();
  return 0;
}
