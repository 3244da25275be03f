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

#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "options.hpp"
#include "engine/scripted_play.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "simulated_ads.hpp"

namespace {

using Args = game::Options;

int usage_error(const std::string& message) {
  std::cerr << "winter-dress-up: " << message << "\n" << game::kUsage;
  return 2;
}

std::string default_assets(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0);
  return (exe.parent_path() / "assets").string();
}

// Parses the command line into `a`; returns an exit code when the program should stop at once.
std::optional<int> parse_args(int argc, char** argv, Args& a) {
  bool help = false;
  if (auto wrong = game::parse_options({argv + 1, argv + argc}, a, help)) return usage_error(*wrong);
  if (help) {
    std::cout << game::kUsage;
    return 0;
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
  o.renderer = a.renderer == "gpu"        ? plat::RendererChoice::gpu
               : a.renderer == "software" ? plat::RendererChoice::software
                                          : plat::RendererChoice::automatic;
  std::string error;
  auto platform = plat::make_sdl_platform(o, error);
  if (!platform)
    std::cerr << "winter-dress-up: " << error << " (to play without a window: --headless --script FILE --trace OUT)\n";
  return platform;
}

// The stand-in ads network where --ads or a play script asks for it: a script's loads settle at once, a window's a
// second later, and rewards come from a thread of its own. None otherwise: the game's own service reports no fill.
ads::MakeService ads_service_for(const Args& a) {
  if (!game::stand_in_ads(a)) return {};
  return [fills = a.ads_fill.value_or(false), delay = a.script.empty() ? 1.0 : 0.0](ads::Host host) {
    return std::make_unique<ads::Simulated>(
        std::move(host), ads::SimulatedOptions{.fills = fills, .fill_delay = delay, .listener = ads::listen_on_own_thread});
  };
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
               plat::Platform& platform) {
  // Headless, the screen takes the size at once; a window is resized as a player would.
  auto resize = [&](int w, int h) { platform.request_size({w, h}); };
  const eng::PlayResult result = eng::run_play_script(engine, commands, resize);
  if (result.exit_code != 0) std::cerr << "winter-dress-up: " << a.script << ": " << result.message << "\n";
  return result.exit_code;
}

// The run's exit code once the game has stopped: a failure of the game's own (said on the console as it came) or
// a trace cut short count over the script's.
int finish(game::App& app, int code) {
  const bool trace_whole = app.trace.close();
  if (app.engine->failure()) return 1;
  if (!trace_whole) {
    std::cerr << "winter-dress-up: " << app.trace.write_error() << "\n";
    return 1;
  }
  return code;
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

  std::string error;
  const auto app = game::boot(
      {.platform = std::move(platform),
       .jobs = std::make_unique<eng::ThreadJobs>(),
       .engine = game::engine_options(a, default_assets(argv[0])),
       .scene = a.scene,
       .trace_file = a.trace,
       .trace_in_memory = false,
       // Debug lines only when asked for; problems always.
       .console = [&](double time, const std::string& text, bool problem) {
         if (!problem && !a.verbose) return;
         std::cerr << "[" << eng::Json(std::round(time * 1000) / 1000) << "] " << text << "\n";
       },
       .settings = {.parental_gate = a.parental_gate},
       .ads = ads_service_for(a)},
      error);
  if (!app) {
    std::cerr << "winter-dress-up: " << error << "\n";
    return 2;
  }
  if (!a.script.empty()) return finish(*app, run_script(*app->engine, commands, a, *app->platform));
  run_window(*app->engine, *app->platform, a.exit_after_first_frame);
  return finish(*app, 0);
}
