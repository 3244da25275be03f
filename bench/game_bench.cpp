// What the game costs on this machine, headless through its SDL backend (SDL's dummy video and audio drivers and
// its software renderer, as a window here uses): per scene and screen size the main thread's CPU time per frame
// against the same frame's sprites drawn by plain SDL2 its fastest way, and per pixel in large windows; a tapping
// storm; a scripted play-through's frames over budget, scene changes and saved picture; memory against the textures held; the time from process start to the first frame; and the
// real executable in a window on a virtual X screen: its CPU use while a scene stands still or dances, its threads.
//
//   game_bench [--out DIR] [--frames N] [--sizes WxH,WxH]     everything; DIR/summary.json and DIR/summary.txt
//   game_bench --window-only [--exe FILE]                     only the window runs (of another build: FILE)
//   game_bench --scenes-only [--frames N] [--sizes WxH,WxH]   only the scenes against plain SDL2, printed
//   game_bench --storm-only                                   only the tapping storms, printed
//   game_bench --play-only [--play FILE]                      only the play-through, printed
//   game_bench --draw-list SCENE --size WxH OUT.json          one scene's frame as a draw list

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "draw_list.hpp"
#include "engine/command_line.hpp"
#include "engine/cpu_time.hpp"
#include "engine/engine.hpp"
#include "engine/engine_testing.hpp"
#include "engine/scripted_play.hpp"
#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "kit/scene_names.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "recording_platform.hpp"

// POSIX leaves this for the program to declare. It is the environment that main changes with
// setenv and that child processes get.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// About 16.67 ms, the limit for scene changes, captures and frames during a resize.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// ---- numbers ---------------------------------------------------------------------------------------------------

struct Stats {
  // All three stay 0 when there were no samples; main takes a baseline median of 0 to mean that
  // there is no baseline.
  double median = 0, p99 = 0, max = 0;
};

// Nearest rank, without interpolation, so the result is a value that was really measured. Of ten
// samples, 0.5 gives index ceil(5) - 1 = 4, the fifth smallest, and 0.99 gives index 9, the
// largest. The vector is taken by value because sorting must not disturb the caller's frame order.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // One is taken off only when p is above 0; at p = 0 the unsigned index would wrap round.
  const std::size_t i = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size()))) - (p > 0 ? 1 : 0));
  return v[i];
}

Stats stats_of(const std::vector<double>& v) {
  return {percentile(v, 0.5), percentile(v, 0.99), v.empty() ? 0 : *std::max_element(v.begin(), v.end())};
}

// Three decimals for the report: 1.23456 becomes 1.235.
double round3(double x) { return std::round(x * 1000) / 1000; }

// Peak and current resident memory of this process, and a reset of the peak (Linux 4.0 and later).
long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The colon is part of the key, so a field whose name merely starts the same does not match.
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    // The line reads like "VmHWM:   12345 kB"; atol skips the blanks and stops at the unit. A
    // field that is not there gives 0.
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}
// Writing 5 brings the peak down to what is resident now, not to zero, so memory still held from
// earlier work counts in the next peak. The temporary stream closes, and so writes, at the end of
// the statement.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }
double mb(double bytes) { return bytes / (1024.0 * 1024.0); }

// This clock is shared by all processes of the machine, so a time printed by a child can be
// compared with one taken here.
double monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// ---- the game, headless ------------------------------------------------------------------------------------------

// The game as it boots, on SDL through a recording platform. The SDL platform outlives the app that draws to it.
struct Game {
  // Members are destroyed in reverse order, so `app` goes before the platform it draws to; keep
  // `sdl` declared first. The two raw pointers own nothing and are valid only as long as `app` is.
  std::unique_ptr<plat::Platform> sdl;
  std::unique_ptr<game::App> app;
  bench::RecordingPlatform* platform = nullptr;  // the app's
  eng::Engine* engine = nullptr;
};

std::unique_ptr<Game> open_game(plat::Size size, const std::string& data_dir, bool keep_trace) {
  auto game = std::make_unique<Game>();
  plat::SdlOptions o;
  o.width = size.w;
  o.height = size.h;
  o.renderer = plat::RendererChoice::software;
  std::string error;
  game->sdl = plat::make_sdl_platform(o, error);
  if (!game->sdl) {
    std::cerr << "game_bench: " << error << "\n";
    return nullptr;
  }
  // No ad fill (the boot's default): no card covers a measured frame.
  auto platform = std::make_unique<bench::RecordingPlatform>(*game->sdl);
  game->platform = platform.get();
  eng::EngineOptions options;
  options.assets = GAME_ASSET_DIR;
  options.data_dir = data_dir;
  options.clock = eng::parse_time("2024-03-05 13:07:09");
  // Game time on the fixed step, but background work runs free, as in a window.
  options.fixed_step = 1.0 / 60.0;
  options.settle_background_work = false;
  // Every frame drawn, still or not: what a frame costs.
  options.draw_unchanged_frames = true;
  game->app = game::boot(
      {.platform = std::move(platform),
       .jobs = std::make_unique<eng::ThreadJobs>(),
       .engine = std::move(options),
       .trace_in_memory = keep_trace},
      error);
  if (!game->app) {
    std::cerr << "game_bench: " << error << "\n";
    return nullptr;
  }
  game->engine = game->app->engine.get();
  return game;
}

// The default input is a frame in which the player does nothing.
void step(Game& g, plat::FrameInput in = {}) { g.engine->step(in); }
void advance(Game& g, double seconds) {
  // Game time, not waiting: 3.5 seconds are 210 steps run as fast as they go.
  for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) step(g);
}
// Finds the target by name, takes the centre of its collider in the world, converts it to screen
// pixels and steps one frame with the pointer pressed there. The next plain step carries no press.
// An unknown target throws, so that a scene is not measured in the wrong state.
void tap(Game& g, const std::string& name) {
  std::string error;
  const eng::Obj target = eng::resolve_tap_target(*g.engine, name, error);
  if (!target) throw std::runtime_error("tap " + name + ": " + error);
  const eng::Rect r = g.engine->world().collider_rect(target);
  const eng::Vec2 p = g.engine->camera().to_screen({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0});
  plat::FrameInput in;
  in.pointer_pressed = true;
  in.pointer_x = p.x;
  in.pointer_y = p.y;
  step(g, in);
}

// Each measured scene: where to load and what to do before its frames are measured (openings over).
struct SceneCase {
  // `name` labels the result and is what --draw-list takes; `scene` is what the engine loads. Two
  // cases may share a scene, as snowman and showcase do.
  const char* name;
  const char* scene;
  std::function<void(Game&)> setup;
};

// How long a scene's opening lasts before its frames are measured; a scene not listed waits the longest.
double opening_seconds(std::string_view scene) {
  static const std::map<std::string_view, double> openings = {
      {scenes::kTitle, 3},     {scenes::kLevelSelect, 4},   {scenes::kElsaLevel, 3.5},
      {scenes::kAnnaLevel, 3}, {scenes::kSnowmanLevel, 3}};
  const auto it = openings.find(scene);
  return it != openings.end() ? it->second : 4;
}

// Every scene of the scene table, then the snowman level's showcase.
const std::vector<SceneCase>& scene_cases() {
  static const std::vector<SceneCase> cases = [] {
    std::vector<SceneCase> c;
    for (const scenes::Scene& s : scenes::kScenes)
      c.push_back({s.bench, s.name, [wait = opening_seconds(s.name)](Game& g) { advance(g, wait); }});
    c.push_back({"showcase", scenes::kSnowmanLevel, [](Game& g) {
                   advance(g, 3);
                   tap(g, "PHat3");
                   advance(g, 0.5);
                   tap(g, "DoneBtn");
                   advance(g, 10);
                 }});
    return c;
  }();
  return cases;
}

// The frame between the load request and the setup keeps the setup's own count of seconds from
// starting with the frame of the load.
void enter(Game& g, const SceneCase& c) {
  g.engine->load_scene(c.scene);
  step(g);
  c.setup(g);
}

// A scene by its name, its opening over as the scene cases have it.
void enter_scene(Game& g, const std::string& scene) {
  for (const SceneCase& c : scene_cases()) {
    if (scene == c.scene) return enter(g, c);
  }
  throw std::runtime_error("no scene case for " + scene);
}

bench::DrawList record_frame(Game& g) {
  // The list is read from the engine's latest frame, so one is stepped first to have the scene as
  // it stands now.
  step(g);
  return bench::make_draw_list(*g.engine);
}

// ---- per scene ---------------------------------------------------------------------------------------------------

struct SceneResult {
  std::string name;
  plat::Size size;
  Stats engine, baseline;
  std::vector<double> engine_ms, baseline_ms;  // each frame's
  int sprites = 0;
  double peak_rss_mb = 0, texture_mb = 0;
};

std::vector<SceneResult> measure_scenes(plat::Size size, int frames, const std::string& data_dir) {
  std::vector<SceneResult> results;
  auto game = open_game(size, data_dir, false);
  if (!game) return results;
  // Memory first, with nothing else in the process holding pixels.
  for (const SceneCase& c : scene_cases()) {
    reset_peak_rss();
    enter(*game, c);
    for (int i = 0; i < frames; ++i) step(*game);
    SceneResult r;
    r.name = c.name;
    r.size = size;
    r.peak_rss_mb = status_kb("VmHWM") / 1024.0;
    r.texture_mb = mb(double(game->platform->texture_bytes()));
    results.push_back(r);
  }
  // Then time: a game frame, then the same sprites straight through SDL, in turns, so that both meet the machine
  // as it is at that moment (on a shared machine one side measured a minute after the other came out up to 1.9x).
  for (std::size_t k = 0; k < results.size(); ++k) {
    SceneResult& r = results[k];
    enter(*game, scene_cases()[k]);
    const bench::DrawList list = record_frame(*game);
    r.sprites = int(list.sprites.size());
    bench::SdlDrawing baseline(list);
    if (!baseline.error().empty())
      std::cerr << "game_bench: baseline of " << r.name << ": " << baseline.error() << "\n";
    std::vector<double> ours, theirs;
    ours.reserve(std::size_t(frames));
    theirs.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
      const double start = eng::thread_cpu_ms();
      step(*game);
      ours.push_back(eng::thread_cpu_ms() - start);
      if (baseline.error().empty()) theirs.push_back(baseline.frame());
    }
    r.engine = stats_of(ours);
    r.baseline = stats_of(theirs);
    r.engine_ms = std::move(ours);
    r.baseline_ms = std::move(theirs);
  }
  return results;
}

// ---- a tapping storm ---------------------------------------------------------------------------------------------

// A child mashing the shelf with several fingers: a tap every other frame (30 a second) for ten seconds, round the
// shelf's items, each frame's CPU time taken.
struct StormResult {
  std::string scene;
  Stats frame;
  int frames = 0;
};

std::vector<StormResult> measure_tap_storms(plat::Size size, const std::string& data_dir) {
  struct Storm {
    const char* scene;
    std::vector<std::string> items;
  };
  const std::vector<Storm> storms = {{"Level1", {"CED1", "CED2", "CED3"}},
                                     {"Level3", {"PHat1", "PHat2", "PHat3"}}};
  std::vector<StormResult> results;
  auto game = open_game(size, data_dir, false);
  if (!game) return results;
  for (const Storm& storm : storms) {
    enter_scene(*game, storm.scene);
    std::vector<double> times;
    for (int i = 0; i < 600; ++i) {
      const double start = eng::thread_cpu_ms();
      if (i % 2 == 0) tap(*game, storm.items[std::size_t(i / 2) % storm.items.size()]);
      else step(*game);
      times.push_back(eng::thread_cpu_ms() - start);
    }
    results.push_back({storm.scene, stats_of(times), int(times.size())});
  }
  return results;
}

// ---- resizes ------------------------------------------------------------------------------------------------------

// Level1 standing still, resized to one shape after another, frames paced at 60 Hz as a window's are (so that the
// background thread has the time it has in a window): how long until every texture is made for the new size, what
// a frame costs meanwhile, and how many images the main thread had to decode itself (none, when all goes well).
struct ResizeResult {
  plat::Size to;
  int frames_until_sharp = -1;  // -1: not within the deadline
  Stats frame;
  int worst_at = 0;  // which frame after the resize was the worst (1: the first)
  // Differences of the engine's running totals, taken across this one resize.
  std::size_t decoded_here = 0, remade = 0;
};

std::vector<ResizeResult> measure_resizes(const std::string& data_dir) {
  std::vector<ResizeResult> results;
  auto game = open_game({1920, 1080}, data_dir, false);
  if (!game) return results;
  eng::Engine& engine = *game->engine;
  enter(*game, scene_cases()[2]);
  // Steps one frame, notes its CPU time when given a vector, and sleeps until 16.667 ms after the
  // frame's start. The sleep is outside the timing. A frame that takes longer is followed at once
  // by the next, which is paced from its own start, so delays are not made up for.
  auto paced_step = [&](std::vector<double>* times) {
    const auto wall = std::chrono::steady_clock::now();
    const double start = eng::thread_cpu_ms();
    step(*game);
    if (times) times->push_back(eng::thread_cpu_ms() - start);
    std::this_thread::sleep_until(wall + std::chrono::microseconds(16667));
  };
  // Lets the textures of the first load finish, for at most 600 frames, so that their work is not
  // charged to the first resize.
  for (int i = 0; i < 600 && engine.resources().pending() > 0; ++i) paced_step(nullptr);
  // Each resize starts from the shape before it, and the last one returns to the size the game was
  // opened at.
  for (const plat::Size to : {plat::Size{1280, 720}, {900, 900}, {2520, 1080}, {1250, 1000}, {1920, 1080}}) {
    ResizeResult r;
    r.to = to;
    const std::size_t decoded = engine.resources().decoded_here();
    const std::uint64_t remade = engine.resources().remade();
    game->platform->request_size(to);
    std::vector<double> times;
    // Two seconds at least, ten at most.
    for (int i = 0; i < 600; ++i) {
      paced_step(&times);
      // Both halves are needed: right after the request nothing may be pending simply because the
      // engine still has the old size.
      const bool sharp = engine.screen_size() == to && engine.resources().pending() == 0;
      // Only the first sharp frame is kept, counted from 1. If none comes within the 600 frames,
      // -1 stays and main reports the resizes as not sharp.
      if (sharp && r.frames_until_sharp < 0) r.frames_until_sharp = i + 1;
      // Going on after the textures are ready takes in the frames that follow, so the median does
      // not rest on a handful of samples.
      if (sharp && i >= 120) break;
    }
    r.frame = stats_of(times);
    // The first of equal worst frames, counted from 1.
    r.worst_at = int(std::max_element(times.begin(), times.end()) - times.begin()) + 1;
    r.decoded_here = engine.resources().decoded_here() - decoded;
    r.remade = std::size_t(engine.resources().remade() - remade);
    results.push_back(r);
  }
  return results;
}

// ---- the play-through ----------------------------------------------------------------------------------------------

struct Event {
  // note_timings creates these while the script runs, with frame_ms at 0; play_through fills that
  // in once all presents are stamped.
  std::uint64_t frame = 0;
  std::string what;
  double frame_ms = 0;  // the whole frame it happened in
  double main_ms = 0;   // the engine's own timing of it: the load and first draw, or the read-back
  int decoded_here = 0;  // images the main thread had to decode itself in that frame
};

// `ok` starts false, so each early return is a failure with its message. frame_ms[0] belongs to
// frame 2, because a cost is the gap between two presents.
struct PlayResult {
  bool ok = false;
  std::string message;
  int frames = 0;
  Stats frame;
  std::vector<double> frame_ms;
  std::vector<Event> scene_changes, captures;
  double peak_rss_mb = 0, texture_mb = 0;
  double texture_mb_max = 0;  // textures held at any moment
  int textures_loaded = 0;
};

// Runs the script on a fresh game and learns what happened from a callback after each present.
// Costs per frame come afterwards from the present stamps and are then matched to the events by
// frame number. A script that does not parse ends it before a game is opened.
PlayResult play_through(plat::Size size, const std::string& script_file, const std::string& data_dir) {
  PlayResult result;
  std::ifstream in(script_file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const auto commands = eng::parse_play_script(text.str(), error);
  if (!commands) {
    result.message = script_file + ": " + error;
    return result;
  }
  // Before the game opens, so that the peak covers its start too.
  reset_peak_rss();
  auto game = open_game(size, data_dir, true);
  if (!game) {
    result.message = "no game";
    return result;
  }
  eng::Engine& engine = *game->engine;
  game->platform->stamp_presents = true;
  // The engine times each load and capture. A capture is counted before its frame is presented, a load after.
  eng::EngineTimings seen;
  std::size_t decoded_before_load = 0;
  // Compares the engine's counters with those of the call before; a changed count means that a
  // load or capture has happened since. It runs after each present, which also makes it the place
  // to sample the textures held.
  auto note_timings = [&] {
    result.texture_mb_max = std::max(result.texture_mb_max, mb(double(game->platform->texture_bytes())));
    const eng::EngineTimings& t = eng::testing::EngineView(engine).timings();
    // A capture is already counted when its own frame is presented, so the current frame number is
    // the right one.
    if (t.captures != seen.captures) result.captures.push_back({engine.frame(), "capture", 0, t.capture_ms});
    if (t.loads != seen.loads) {
      // A load shows up one present late: noticed when frame() is 41, it belongs to frame 40.
      result.scene_changes.push_back({engine.frame() - 1, eng::testing::EngineView(engine).scene_name(), 0, t.load_ms});
      result.scene_changes.back().decoded_here = int(engine.resources().decoded_here() - decoded_before_load);
    }
    // Updated on each call, so the next load is charged only with images decoded since the present
    // before it.
    decoded_before_load = engine.resources().decoded_here();
    seen = t;
  };
  game->platform->after_present = note_timings;
  const eng::PlayResult played = eng::run_play_script(engine, *commands, [](int, int) {});
  // Once more by hand, for a load counted after the last present, which no later present would
  // report.
  note_timings();
  // The callback refers to locals of this function that are destroyed before the game is, so it
  // must not stay attached.
  game->platform->after_present = nullptr;
  result.ok = played.exit_code == 0;
  result.message = played.message;
  // Frame k of the engine ended with present k.
  const auto& stamps = game->platform->present_stamps();
  // n stamps give n - 1 costs. The first frame has no stamp before it and so no cost.
  for (std::size_t i = 1; i < stamps.size(); ++i) result.frame_ms.push_back(stamps[i] - stamps[i - 1]);
  result.frames = int(result.frame_ms.size());
  result.frame = stats_of(result.frame_ms);
  auto frame_cost = [&](std::uint64_t frame) {
    // Frame 2 maps to index 0. Testing for 2 first keeps the unsigned subtraction from wrapping,
    // and a frame outside the range costs 0.
    return frame >= 2 && frame - 2 < result.frame_ms.size() ? result.frame_ms[frame - 2] : 0.0;
  };
  for (Event& e : result.scene_changes) e.frame_ms = frame_cost(e.frame);
  for (Event& e : result.captures) e.frame_ms = frame_cost(e.frame);
  std::size_t files = 0;
  // Each "file" event in the trace adds one. A count that differs from the captures fails the run,
  // since a picture was then taken but not written, or a file written without one.
  for (const eng::Json& e : game->app->trace.events()) files += e["event"] == "file";
  if (files != result.captures.size()) {
    result.ok = false;
    result.message = std::to_string(result.captures.size()) + " captures but " + std::to_string(files) + " files";
  }
  result.peak_rss_mb = status_kb("VmHWM") / 1024.0;
  result.texture_mb = mb(double(game->platform->texture_bytes()));
  return result;
}

// ---- start-up ------------------------------------------------------------------------------------------------------

// Process start to the first presented frame of a program that prints "first frame at NS" (the monotonic clock)
// when it has presented its first frame; `env` as given, or this process's.
double first_frame_ms(std::vector<std::string> args, const std::vector<std::string>* env, std::string& error) {
  // Runs args[0] with its output on a pipe, reads until the program ends and takes the printed
  // time from the text. Returns -1 and sets `error` when it cannot start or prints no such line.
  int out[2];
  if (pipe(out) != 0) {
    error = "pipe";
    return -1;
  }
  std::vector<std::string> env_copy = env ? *env : std::vector<std::string>{};
  // posix_spawn takes arrays of writable pointers closed by a null. They point into `args` and
  // `env_copy`, which must not grow after this.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The program's error output is dropped, so only what it prints normally can end up in
  // `printed`.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // Taken just before the spawn, so creating the process counts as part of the start.
  const double start = monotonic_ns();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this end stays open here, the read below would not see the end of the output.
  close(out[1]);
  std::string printed;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  // Only after a successful spawn: otherwise pid is 0, which would wait for some other child.
  if (spawned == 0) waitpid(pid, &status, 0);
  const auto at = printed.find("first frame at ");
  if (spawned != 0 || at == std::string::npos) {
    error = args[0] + " printed no first frame: " + printed;
    return -1;
  }
  // 15 is the length of "first frame at ". Both times are in nanoseconds: 5,120,000,000 less
  // 5,000,000,000 gives 120 ms.
  return (std::atof(printed.c_str() + at + 15) - start) / 1e6;
}

// The real executable headless (SDL's dummy video driver).
double first_frame_ms(plat::Size size, const std::string& data_dir, std::string& error) {
  // Without an environment of its own the child gets this process's, including the dummy drivers
  // that main has set.
  return first_frame_ms({GAME_EXE, "--size", std::to_string(size.w) + "x" + std::to_string(size.h), "--renderer",
                         "software", "--data-dir", data_dir, "--exit-after-first-frame"},
                        nullptr, error);
}

std::string size_text(plat::Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// ---- in a window ---------------------------------------------------------------------------------------------------

// A virtual X screen of our own, so that the game runs in a real window whatever display this machine has.
struct XServer {
  std::string display;
  pid_t pid = 0;
  XServer() = default;
  // Not copyable: two owners would each stop the same process.
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() {
    // A pid of 0 means that nothing was started, and kill with 0 would signal this process's whole
    // group.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // Waits for the end, so no zombie is left behind.
    waitpid(pid, nullptr, 0);
  }
};

// Starts a program found through PATH and returns without waiting; 0 means that it did not start.
// The caller has to end the process and wait for it. Each start empties the log.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log) {
  std::vector<std::string> a = args, e = env;
  std::vector<char*> argv, envp;
  for (auto& x : a) argv.push_back(x.data());
  for (auto& x : e) envp.push_back(x.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order, so errors follow the output into the log just opened.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
}

// This process's environment without the headless drivers, on the given display, with silent sound (so that the
// mixer's thread runs as it would with a sound card).
std::vector<std::string> window_env(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // main has set the dummy video driver for this process, and a child that inherited it would
    // open no window. Without WAYLAND_DISPLAY, SDL has only the X screen given here to go to.
    if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
        entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");
  return env;
}

// Tries display numbers 50 to 99 and starts Xvfb on the first that has neither a socket nor a lock
// file. The returned object keeps the server running, so the caller holds it for as long as
// windows are needed.
std::unique_ptr<XServer> start_x(plat::Size size, const fs::path& log_dir, std::string& error) {
  for (int n = 50; n < 100; ++n) {
    const std::string number = std::to_string(n);
    if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock")) continue;
    auto x = std::make_unique<XServer>();
    x->display = ":" + number;
    x->pid = spawn({"Xvfb", x->display, "-screen", "0", size_text(size) + "x24", "-nolisten", "tcp"},
                   window_env(""), (log_dir / "xvfb.log").string());
    if (x->pid <= 0) {
      error = "cannot start Xvfb";
      return nullptr;
    }
    // The socket file is the sign that the server takes connections. Up to 100 waits of 50 ms make
    // five seconds.
    for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + number); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Leaving here destroys `x`, which stops a server that came up only halfway.
    if (!fs::exists("/tmp/.X11-unix/X" + number)) {
      error = "Xvfb did not start (see xvfb.log)";
      return nullptr;
    }
    return x;
  }
  error = "no free X display number";
  return nullptr;
}

// CPU seconds of a whole process (every thread), and its thread count; -1 once it is gone.
double process_cpu_s(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the program's name in brackets and may itself hold blanks or brackets, so
  // the split starts after the last one.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the bracket and the blank, so f[0] is field 3 of the line and f[11] is field 14.
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> f((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
  if (f.size() < 13) return -1;
  // utime and stime, fields 14 and 15 of the line, in clock ticks.
  return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

// -1 when the process is gone, which the caller's running maximum ignores.
int process_threads(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

struct WindowRun {
  std::string name, scene, renderer;
  plat::Size size;
  double settle_s = 0, measure_s = 0;
  // Stays at -1 when the run fails; `error` then says why.
  double cpu_pct = -1;
  int threads_max = 0;
  std::string error;
};

// Starts the game in a window on the scene, lets it settle, then takes the process's CPU use over the measured
// seconds; its threads are counted all along.
void run_in_window(WindowRun& run, const std::string& exe, const std::string& display, const fs::path& log_dir,
                   const std::string& data_dir) {
  const std::string log = (log_dir / ("window-" + run.name + ".log")).string();
  const pid_t pid = spawn({exe, "--size", size_text(run.size), "--renderer", run.renderer, "--scene", run.scene,
                           "--assets", GAME_ASSET_DIR, "--data-dir", data_dir},
                          window_env(display), log);
  if (pid <= 0) {
    run.error = "cannot start " + exe;
    return;
  }
  // waitpid returns 0 only while the child runs. The first call after its end also reaps it, and
  // later calls return -1, so the answer stays false.
  auto alive = [&] { return waitpid(pid, nullptr, WNOHANG) == 0; };
  // Looks four times a second until the time is up, or leaves early when the game ends. Threads
  // that live only between two looks are not seen.
  auto watch = [&](double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && alive()) {
      run.threads_max = std::max(run.threads_max, process_threads(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  };
  watch(run.settle_s);
  // CPU and wall time are read together at each end of the measured stretch, so settling stays out
  // of the figure.
  const double cpu0 = process_cpu_s(pid), wall0 = monotonic_ns();
  watch(run.measure_s);
  const double cpu1 = process_cpu_s(pid), wall1 = monotonic_ns();
  if (cpu0 < 0 || cpu1 < 0 || !alive()) {
    run.error = "the game ended early (see " + log + ")";
    return;
  }
  // A share of one core: 0.5 CPU seconds over 20 seconds are 2.5 %. Several busy threads can take
  // it above 100.
  run.cpu_pct = (cpu1 - cpu0) / ((wall1 - wall0) / 1e9) * 100;
  kill(pid, SIGTERM);
  // Three seconds to end after SIGTERM, then SIGKILL. When the game ends by itself, alive() has
  // already reaped it, so only the forced end needs its own wait.
  for (int i = 0; i < 60 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (alive()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::vector<WindowRun> window_runs(const std::string& exe, const fs::path& log_dir, const std::string& data_dir,
                                   std::string& error) {
  // The two numbers are the seconds to settle and to measure. main looks the runs up by name, so a
  // renamed one would turn its summary figure into null.
  std::vector<WindowRun> runs = {
      // Level1 once its opening is over: nothing moves until a tap.
      {"idle_1920x1080", "Level1", "software", {1920, 1080}, 9, 20},
      {"idle_1280x720", "Level1", "software", {1280, 720}, 9, 20},
      // The dancing dolls; the renderer as a player gets it (OpenGL probed).
      {"title_1920x1080", "Title", "auto", {1920, 1080}, 4, 10},
  };
  fs::create_directories(log_dir);
  // As large as the largest run. The server stops when `x` goes out of scope, after the last run.
  auto x = start_x({1920, 1080}, log_dir, error);
  // An empty result with `error` set means no screen; a run that fails on its own stays in the
  // list with its own error.
  if (!x) return {};
  for (WindowRun& run : runs) {
    std::cerr << "game_bench: in a window: " << run.name << "\n";
    run_in_window(run, exe, x->display, log_dir, data_dir);
  }
  return runs;
}

// The first frame in a real window at 1280x720 with the renderer a player gets (`auto`), against plain SDL2 opening
// a window and presenting one frame, turn about. The game's first start on a fresh data folder probes OpenGL; the
// later ones go by the answer it kept.
struct WindowFirstFrames {
  // `ours` leaves out the very first start, which goes to probing_ms.
  std::vector<double> ours, sdl;
  double probing_ms = -1;
  std::string error;
};

WindowFirstFrames window_first_frames(const fs::path& log_dir, const std::string& data_dir, int runs) {
  WindowFirstFrames r;
  fs::create_directories(log_dir);
  auto x = start_x({1280, 720}, log_dir, r.error);
  if (!x) return r;
  const std::string folder = data_dir + "/window-first-frame";
  std::error_code ec;
  // Emptied once before the loop, so that only the first start finds a fresh folder.
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  const std::vector<std::string> env = window_env(x->display);
  // Start 0 is the probing one, so ten runs mean eleven starts of the game and ten of plain SDL.
  // The first error ends the loop, and main then leaves all these figures out.
  for (int i = 0; i <= runs && r.error.empty(); ++i) {
    const double ours = first_frame_ms({GAME_EXE, "--size", "1280x720", "--renderer", "auto", "--assets",
                                        GAME_ASSET_DIR, "--data-dir", folder, "--exit-after-first-frame"},
                                       &env, r.error);
    if (i == 0) r.probing_ms = ours;
    else r.ours.push_back(ours);
    if (i > 0 && r.error.empty()) r.sdl.push_back(first_frame_ms({SDL_FIRST_FRAME_EXE}, &env, r.error));
  }
  return r;
}

// ---- output --------------------------------------------------------------------------------------------------------

bool parse_size(const std::string& text, plat::Size& size) {
  // Both numbers must be read and be above 0. `size` may have been changed even when the answer is
  // false.
  return std::sscanf(text.c_str(), "%dx%d", &size.w, &size.h) == 2 && size.w > 0 && size.h > 0;
}

const char* const kUsage =
    "usage: game_bench [--out DIR] [--frames N] [--sizes WxH,WxH] [--play FILE]\n"
    "       game_bench --window-only [--exe FILE]   (only the runs in a window; DIR/window.json)\n"
    "       game_bench --draw-list SCENE --size WxH OUT.json   (SCENE: a bench label of the scene table,\n"
    "                  showcase, or a scene name)\n";

int usage(const std::string& why) {
  std::cerr << "game_bench: " << why << "\n" << kUsage;
  return 2;
}

struct BenchOptions {
  std::string out_dir = "build/bench", play_file = GAME_SOURCE_DIR "/tests/play/whole_game.play", exe = GAME_EXE;
  std::string draw_scene, draw_out;
  bool window_only = false, resizes_only = false, scenes_only = false, storm_only = false, play_only = false;
  int frames = 600;
  std::vector<plat::Size> sizes = {{1920, 1080}, {1280, 720}};
  // Large windows, for what a frame costs per pixel; fewer frames, as each costs more.
  std::vector<plat::Size> large_sizes = {{2560, 1440}, {3840, 2160}};
  plat::Size draw_size{1920, 1080};
};

std::optional<std::string> parse_bench_options(const std::vector<std::string>& args, BenchOptions& o, bool& help) {
  auto store = [](std::string& field) { return [&field](const std::string& v) { field = v; return true; }; };
  const eng::CommandLineOption options[] = {
      {"--out", nullptr, store(o.out_dir), "a folder"},
      {"--frames", nullptr, [&](const std::string& v) {
         o.frames = std::atoi(v.c_str());
         return o.frames >= 2;
       }, "a count of 2 or more"},
      {"--sizes", nullptr, [&](const std::string& v) {
         // Only these sizes, and no large ones.
         o.sizes.clear();
         o.large_sizes.clear();
         std::stringstream list(v);
         for (std::string item; std::getline(list, item, ',');) {
           plat::Size s;
           if (!parse_size(item, s)) return false;
           o.sizes.push_back(s);
         }
         return !o.sizes.empty();
       }, "WxH,WxH"},
      {"--play", nullptr, store(o.play_file), "a file"},
      {"--window-only", &o.window_only},
      {"--resizes-only", &o.resizes_only},
      {"--scenes-only", &o.scenes_only},
      {"--storm-only", &o.storm_only},
      {"--play-only", &o.play_only},
      {"--exe", nullptr, store(o.exe), "a file"},
      {"--draw-list", nullptr, store(o.draw_scene), "a scene"},
      {"--size", nullptr, [&](const std::string& v) { return parse_size(v, o.draw_size); }, "WxH"},
  };
  // The draw list's output file: the one word after --draw-list SCENE.
  auto out_file = [&](const std::string& word) {
    if (o.draw_scene.empty() || !o.draw_out.empty()) return false;
    o.draw_out = word;
    return true;
  };
  return eng::parse_command_line(options, args, help, out_file);
}

int write_draw_list(const std::string& scene, plat::Size size, const std::string& out, const std::string& data_dir) {
  const SceneCase* found = nullptr;
  for (const SceneCase& c : scene_cases()) {
    // Case names go first, so that "showcase" is found although its scene is shared.
    if (scene == c.name) found = &c;
  }
  for (const SceneCase& c : scene_cases()) {
    // Then the engine's scene names, where the first case wins: "Level3" gives snowman, not
    // showcase.
    if (!found && scene == c.scene) found = &c;
  }
  if (!found) return usage("no scene " + scene);
  auto game = open_game(size, data_dir, false);
  if (!game) return 1;
  enter(*game, *found);
  const Json list = bench::to_json(record_frame(*game));
  std::ofstream file(out);
  file << list.dump(1) << "\n";
  // Tested after writing, so a file that could not be opened is caught here as well.
  if (!file) return usage("cannot write " + out);
  std::cout << out << ": " << list["sprites"].size() << " sprites of " << found->name << " at " << size_text(size)
            << "\n";
  return 0;
}

// ---- the modes -----------------------------------------------------------------------------------------------------

int print_resizes(const std::string& data_dir) {
  for (const ResizeResult& r : measure_resizes(data_dir))
    std::printf("to %s: sharp after %d frames, %zu textures made again, frames median %.3f ms, worst %.3f ms "
                "(frame %d), %zu images decoded on the main thread\n",
                size_text(r.to).c_str(), r.frames_until_sharp, r.remade, r.frame.median, r.frame.max, r.worst_at,
                r.decoded_here);
  return 0;
}

int print_play_through(const std::string& play_file, const std::string& data_dir) {
  const PlayResult play = play_through({1920, 1080}, play_file, data_dir);
  if (!play.ok) return std::fprintf(stderr, "game_bench: the play-through failed: %s\n", play.message.c_str()), 1;
  const auto over = std::count_if(play.frame_ms.begin(), play.frame_ms.end(), [](double ms) { return ms > kFrameBudgetMs; });
  std::printf("play-through at 1920x1080: %d frames, median %.3f ms, p99 %.3f ms, worst %.3f ms, %td over %.1f ms; "
              "peak %.1f MB resident, %.1f MB of textures at most\n",
              play.frames, play.frame.median, play.frame.p99, play.frame.max, over, kFrameBudgetMs, play.peak_rss_mb,
              play.texture_mb_max);
  return 0;
}

int print_tap_storms(const std::string& data_dir) {
  for (const StormResult& r : measure_tap_storms({1920, 1080}, data_dir))
    std::printf("tap storm in %s at 1920x1080: %d frames, median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                r.scene.c_str(), r.frames, r.frame.median, r.frame.p99, r.frame.max);
  return 0;
}

int print_scenes(const std::vector<plat::Size>& sizes, int frames, const std::string& data_dir) {
  for (plat::Size size : sizes)
    for (const SceneResult& r : measure_scenes(size, frames, data_dir))
      std::printf("%-14s %-9s median %.3f ms, p99 %.3f ms, worst %.3f ms; plain SDL2 median %.3f ms; ratio %.3f\n",
                  r.name.c_str(), size_text(size).c_str(), r.engine.median, r.engine.p99, r.engine.max,
                  r.baseline.median, r.engine.median / r.baseline.median);
  return 0;
}

// The runs in a window and the first frames there: for the summary, or alone (--window-only).
struct WindowReport {
  std::vector<WindowRun> windows;
  Json json;
  std::string text;
};

WindowReport window_report(const std::string& exe, const std::string& out_dir, const std::string& data_dir) {
  std::string window_error;
  const std::vector<WindowRun> windows = window_runs(exe, out_dir, data_dir, window_error);
  std::cerr << "game_bench: first frames in a window\n";
  const WindowFirstFrames firsts = window_first_frames(out_dir, data_dir, 10);
  if (!firsts.error.empty()) std::cerr << "game_bench: first frames in a window: " << firsts.error << "\n";
  if (!window_error.empty()) std::cerr << "game_bench: no runs in a window: " << window_error << "\n";
  Json window_json = Json::object();
  {
    Json list = Json::array();
    int threads = 0;
    for (const WindowRun& r : windows) {
      list.push_back({{"name", r.name}, {"scene", r.scene}, {"size", size_text(r.size)}, {"renderer", r.renderer},
                      {"measured_s", r.measure_s}, {"cpu_pct", round3(r.cpu_pct)}, {"threads_max", r.threads_max}});
      if (!r.error.empty()) list.back()["error"] = r.error;
      threads = std::max(threads, r.threads_max);
    }
    auto cpu_of = [&](const char* name) {
      for (const WindowRun& r : windows)
        if (r.name == name && r.error.empty()) return Json(round3(r.cpu_pct));
      return Json();
    };
    window_json = {{"idle_cpu_pct", cpu_of("idle_1920x1080")},
                   {"idle_cpu_pct_1280x720", cpu_of("idle_1280x720")},
                   {"title_cpu_pct", cpu_of("title_1920x1080")},
                   {"threads", windows.empty() ? Json() : Json(threads)},
                   {"window_runs", list}};
    if (firsts.error.empty()) {
      const double ours = percentile(firsts.ours, 0.5), sdl = percentile(firsts.sdl, 0.5);
      window_json["first_frame_window_ms"] = round3(ours);
      window_json["first_frame_window_probing_ms"] = round3(firsts.probing_ms);
      window_json["first_frame_window_sdl_ms"] = round3(sdl);
      window_json["first_frame_window_ratio"] = round3(ours / sdl);
      window_json["first_frame_window_runs_ms"] = firsts.ours;
      window_json["first_frame_window_sdl_runs_ms"] = firsts.sdl;
    }
    if (!window_error.empty()) window_json["window_runs"] = window_error;
  }
  std::ostringstream window_text;
  for (const WindowRun& r : windows) {
    char line[256];
    if (r.error.empty())
      std::snprintf(line, sizeof line, "  %-16s %-12s %-9s %-8s %5.1f %% of a core over %.0f s, up to %d threads\n",
                    r.name.c_str(), r.scene.c_str(), size_text(r.size).c_str(), r.renderer.c_str(), r.cpu_pct,
                    r.measure_s, r.threads_max);
    else
      std::snprintf(line, sizeof line, "  %-16s %s\n", r.name.c_str(), r.error.c_str());
    window_text << line;
  }
  if (window_json.contains("first_frame_window_ratio")) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "  first frame at 1280x720, renderer auto: %.1f ms (median of %zu; %.1f ms probing OpenGL the first "
                  "time), plain SDL2: %.1f ms, ratio %.2f\n",
                  window_json["first_frame_window_ms"].get<double>(), firsts.ours.size(), firsts.probing_ms,
                  window_json["first_frame_window_sdl_ms"].get<double>(),
                  window_json["first_frame_window_ratio"].get<double>());
    window_text << line;
  }
  return {windows, window_json, window_text.str()};
}

int write_window_report(const WindowReport& report, const std::string& out_dir) {
  fs::create_directories(out_dir);
  std::ofstream(fs::path(out_dir) / "window.json") << report.json.dump(2) << "\n";
  std::cout << "In a window (process CPU, every thread):\n" << report.text << "Summary: "
            << (fs::path(out_dir) / "window.json").string() << "\n";
  return report.windows.empty() ? 1 : 0;
}

// Everything, with the summary of targets (build/bench/summary.json and summary.txt).
int run_whole_bench(const BenchOptions& o, const WindowReport& window, const std::string& data_dir) {
  const int frames = o.frames;
  const std::vector<plat::Size>& sizes = o.sizes;
  const std::vector<plat::Size>& large_sizes = o.large_sizes;
  const Json& window_json = window.json;
  std::cerr << "game_bench: play-through\n";
  const PlayResult play = play_through({1920, 1080}, o.play_file, data_dir);
  if (!play.ok) {
    std::cerr << "game_bench: the play-through failed: " << play.message << "\n";
    return 1;
  }
  std::cerr << "game_bench: start-up\n";
  std::vector<double> starts;
  for (int i = 0; i < 5; ++i) {
    std::string error;
    const double ms = first_frame_ms({1280, 720}, data_dir, error);
    if (ms < 0) {
      std::cerr << "game_bench: " << error << "\n";
      return 1;
    }
    starts.push_back(ms);
  }
  std::cerr << "game_bench: resizes\n";
  const std::vector<ResizeResult> resizes = measure_resizes(data_dir);
  std::cerr << "game_bench: tap storms\n";
  const std::vector<StormResult> storms = measure_tap_storms({1920, 1080}, data_dir);
  std::vector<SceneResult> scenes;
  std::vector<plat::Size> all_sizes = sizes;
  all_sizes.insert(all_sizes.end(), large_sizes.begin(), large_sizes.end());
  // The sizes in rounds, each round a part of every size's frames, so that a size measured while the shared machine
  // is busier than for another does not make a cost per pixel of it; memory is the first round's.
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < all_sizes.size(); ++k) {
      const plat::Size size = all_sizes[k];
      std::cerr << "game_bench: scenes at " << size_text(size) << ", round " << round + 1 << " of " << kRounds << "\n";
      const int part_frames = std::max(20, (k < sizes.size() ? frames : std::max(60, frames / 4)) / kRounds);
      auto part = measure_scenes(size, part_frames, data_dir);
      if (part.size() != scene_cases().size()) return 1;
      if (round == 0) {
        scenes.insert(scenes.end(), part.begin(), part.end());
        continue;
      }
      for (std::size_t i = 0; i < part.size(); ++i) {
        SceneResult& r = scenes[k * scene_cases().size() + i];
        r.engine_ms.insert(r.engine_ms.end(), part[i].engine_ms.begin(), part[i].engine_ms.end());
        r.baseline_ms.insert(r.baseline_ms.end(), part[i].baseline_ms.begin(), part[i].baseline_ms.end());
        r.engine = stats_of(r.engine_ms);
        r.baseline = stats_of(r.baseline_ms);
      }
    }
  }

  // ---- the summary ----
  const double first_frame = percentile(starts, 0.5);
  // A scene change costs its whole frame: from the frame's start, through the request, to the new scene drawn.
  double scene_change_max = 0, load_max = 0;
  Json changes = Json::array();
  for (const Event& e : play.scene_changes) {
    changes.push_back({{"frame", e.frame}, {"scene", e.what}, {"frame_ms", round3(e.frame_ms)},
                       {"load_ms", round3(e.main_ms)}, {"images_decoded_on_main_thread", e.decoded_here}});
    scene_change_max = std::max(scene_change_max, e.frame_ms);
    load_max = std::max(load_max, e.main_ms);
  }
  double capture_ms = -1, capture_frame_ms = 0;
  for (const Event& e : play.captures) {
    capture_ms = std::max(capture_ms, e.main_ms);
    capture_frame_ms = std::max(capture_frame_ms, e.frame_ms);
  }
  Json over = Json::array();
  for (std::size_t i = 0; i < play.frame_ms.size(); ++i) {
    if (play.frame_ms[i] > kFrameBudgetMs) over.push_back({{"frame", i + 2}, {"ms", round3(play.frame_ms[i])}});
  }
  Json storm_list = Json::array();
  double storm_max = storms.empty() ? INFINITY : 0;
  for (const StormResult& r : storms) {
    storm_list.push_back({{"scene", r.scene}, {"size", "1920x1080"}, {"taps_per_s", 30}, {"frames", r.frames},
                          {"frame_ms_median", round3(r.frame.median)}, {"frame_ms_p99", round3(r.frame.p99)},
                          {"frame_ms_max", round3(r.frame.max)}});
    storm_max = std::max(storm_max, r.frame.max);
  }
  Json resize_list = Json::array();
  double resize_frame_max = 0;
  std::size_t resize_decodes = 0;
  bool resizes_sharp = !resizes.empty();
  for (const ResizeResult& r : resizes) {
    resize_list.push_back({{"to", size_text(r.to)},
                           {"frames_until_sharp", r.frames_until_sharp},
                           {"textures_remade", r.remade},
                           {"images_decoded_on_main_thread", r.decoded_here},
                           {"frame_ms_median", round3(r.frame.median)},
                           {"frame_ms_max", round3(r.frame.max)},
                           {"worst_frame", r.worst_at}});
    resize_frame_max = std::max(resize_frame_max, r.frame.max);
    resize_decodes += r.decoded_here;
    resizes_sharp = resizes_sharp && r.frames_until_sharp > 0;
  }
  double worst_ratio = 0;
  Json scene_list = Json::array();
  // A frame's cost per million pixels, each size's against 1920x1080's, scene by scene; the worst.
  auto per_mpixel = [](const SceneResult& r) { return r.engine.median / (double(r.size.w) * r.size.h / 1e6); };
  auto per_mpixel_ratio = [&](plat::Size size) {
    double worst = -1;
    for (const SceneResult& big : scenes) {
      if (big.size.w != size.w || big.size.h != size.h) continue;
      for (const SceneResult& hd : scenes)
        if (hd.name == big.name && hd.size.w == 1920 && hd.size.h == 1080)
          worst = std::max(worst, per_mpixel(big) / per_mpixel(hd));
    }
    return worst;
  };
  for (const SceneResult& r : scenes) {
    // No baseline, no claim: the target fails. The baseline is the target at the sizes it is set for.
    const double ratio = r.baseline.median > 0 ? r.engine.median / r.baseline.median : INFINITY;
    const bool judged = std::any_of(sizes.begin(), sizes.end(), [&](plat::Size s) { return s.w == r.size.w && s.h == r.size.h; });
    if (judged) worst_ratio = std::max(worst_ratio, ratio);
    scene_list.push_back({{"name", r.name},
                          {"size", size_text(r.size)},
                          {"sprites", r.sprites},
                          {"frame_ms_median", round3(r.engine.median)},
                          {"frame_ms_p99", round3(r.engine.p99)},
                          {"frame_ms_max", round3(r.engine.max)},
                          {"baseline_ms_median", round3(r.baseline.median)},
                          {"baseline_ms_p99", round3(r.baseline.p99)},
                          {"ratio", round3(ratio)},
                          {"frame_ms_per_mpixel", round3(per_mpixel(r))},
                          {"peak_rss_mb", round3(r.peak_rss_mb)},
                          {"texture_mb", round3(r.texture_mb)}});
  }
  const double memory_ratio = play.texture_mb_max > 0 ? play.peak_rss_mb / play.texture_mb_max : 0;
  Json targets = Json::array();
  auto target = [&](const char* name, double value, double limit) {
    targets.push_back({{"name", name}, {"value", round3(value)}, {"limit", round3(limit)}, {"met", value <= limit}});
  };
  target("frame_ratio_plain_sdl_max", worst_ratio, 1.0);
  target("frames_over_budget", double(over.size()), 0);
  target("tap_storm_frame_ms_max", storm_max, kFrameBudgetMs);
  for (const plat::Size size : large_sizes) {
    const double ratio = per_mpixel_ratio(size);
    const std::string name = size.h == 2160 ? "frame_ms_per_mpixel_ratio_4k"
                                            : "frame_ms_per_mpixel_ratio_" + std::to_string(size.h) + "p";
    target(name.c_str(), ratio < 0 ? INFINITY : ratio, 1.3);
  }
  target("first_frame_ms", first_frame, 300);
  target("scene_change_ms_max", scene_change_max, kFrameBudgetMs);
  target("capture_main_thread_ms", capture_ms, kFrameBudgetMs);
  target("resize_main_thread_decodes", double(resize_decodes), 0);
  target("resize_frame_ms_max", resize_frame_max, kFrameBudgetMs);
  // Phones end apps that hold much more, and a phone's browser tab has less.
  target("peak_rss_mb", play.peak_rss_mb, 150);
  target("texture_mb_max", play.texture_mb_max, 100);
  if (window_json["idle_cpu_pct"].is_number()) target("idle_cpu_pct", window_json["idle_cpu_pct"].get<double>(), 2);
  if (window_json["threads"].is_number()) target("threads", window_json["threads"].get<double>(), 8);
  if (window_json.contains("first_frame_window_ratio"))
    target("first_frame_window_ratio", window_json["first_frame_window_ratio"].get<double>(), 1.0);

  Json summary = {{"machine_note", "CPU time of the main thread; SDL dummy video driver, software renderer"},
                  {"first_frame_ms", round3(first_frame)},
                  {"first_frame_runs_ms", starts},
                  {"scene_change_ms_max", round3(scene_change_max)},
                  {"capture_main_thread_ms", round3(capture_ms)},
                  {"capture_frame_ms", round3(capture_frame_ms)},
                  {"peak_rss_mb", round3(play.peak_rss_mb)},
                  {"texture_mb", round3(play.texture_mb)},
                  {"texture_mb_max", round3(play.texture_mb_max)},
                  {"peak_rss_over_textures", round3(memory_ratio)},
                  {"idle_cpu_pct", window_json["idle_cpu_pct"]},
                  {"idle_cpu_pct_1280x720", window_json["idle_cpu_pct_1280x720"]},
                  {"title_cpu_pct", window_json["title_cpu_pct"]},
                  {"threads", window_json["threads"]},
                  {"window_runs", window_json["window_runs"]},
                  {"first_frame_window_ms", window_json.value("first_frame_window_ms", Json())},
                  {"first_frame_window_probing_ms", window_json.value("first_frame_window_probing_ms", Json())},
                  {"first_frame_window_sdl_ms", window_json.value("first_frame_window_sdl_ms", Json())},
                  {"first_frame_window_ratio", window_json.value("first_frame_window_ratio", Json())},
                  {"scenes", scene_list},
                  {"tap_storms", storm_list},
                  {"resizes", {{"scene", "Level1"}, {"from", "1920x1080"}, {"sharp", resizes_sharp},
                               {"runs", resize_list}}},
                  {"play_through",
                   {{"size", "1920x1080"},
                    {"frames", play.frames},
                    {"frame_ms_median", round3(play.frame.median)},
                    {"frame_ms_p99", round3(play.frame.p99)},
                    {"frame_ms_max", round3(play.frame.max)},
                    {"frames_over_budget", over},
                    {"scene_changes", changes},
                    {"load_ms_max", round3(load_max)}}},
                  {"targets", targets}};
  fs::create_directories(o.out_dir);
  std::ofstream(fs::path(o.out_dir) / "summary.json") << summary.dump(2) << "\n";

  std::ostringstream human;
  char line[256];
  human << "Frame CPU time (ms, main thread) over " << frames << " frames (large windows fewer), against plain SDL2 "
           "drawing the same sprites its fastest way:\n";
  std::snprintf(line, sizeof line, "  %-14s %-9s %7s %8s %8s %8s %9s %7s %9s %8s\n", "scene", "size", "sprites",
                "median", "p99", "worst", "baseline", "ratio", "peak RSS", "textures");
  human << line;
  for (const Json& s : scene_list) {
    std::snprintf(line, sizeof line, "  %-14s %-9s %7d %8.2f %8.2f %8.2f %9.2f %7.2f %6.0f MB %5.0f MB\n",
                  s["name"].get<std::string>().c_str(), s["size"].get<std::string>().c_str(), s["sprites"].get<int>(),
                  s["frame_ms_median"].get<double>(), s["frame_ms_p99"].get<double>(), s["frame_ms_max"].get<double>(),
                  s["baseline_ms_median"].get<double>(), s["ratio"].get<double>(), s["peak_rss_mb"].get<double>(),
                  s["texture_mb"].get<double>());
    human << line;
  }
  std::snprintf(line, sizeof line,
                "Play-through at 1920x1080: %d frames, median %.2f ms, p99 %.2f ms, worst %.2f ms, %zu over %.1f ms\n",
                play.frames, play.frame.median, play.frame.p99, play.frame.max, over.size(), kFrameBudgetMs);
  human << line;
  for (const Json& o : over) human << "  frame " << o["frame"] << ": " << o["ms"] << " ms\n";
  human << "Tapping storms (30 taps a second for 10 s over the shelf, CPU time of each frame):\n";
  for (const Json& t : storm_list) {
    std::snprintf(line, sizeof line, "  %-8s %s: median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                  t["scene"].get<std::string>().c_str(), t["size"].get<std::string>().c_str(),
                  t["frame_ms_median"].get<double>(), t["frame_ms_p99"].get<double>(), t["frame_ms_max"].get<double>());
    human << line;
  }
  human << "Resizes of Level1 (frames at 60 Hz; textures made again for the new size in the background):\n";
  for (const Json& r : resize_list)
    human << "  to " << r["to"].get<std::string>() << ": sharp after " << r["frames_until_sharp"] << " frames, "
          << r["textures_remade"] << " textures made again, frames median " << r["frame_ms_median"] << " ms, worst "
          << r["frame_ms_max"] << " ms (frame " << r["worst_frame"] << "), " << r["images_decoded_on_main_thread"]
          << " images decoded on the main thread\n";
  human << "Scene changes (the frame that loads and draws the new scene):\n";
  for (const Json& c : changes)
    human << "  frame " << c["frame"] << " " << c["scene"].get<std::string>() << ": " << c["frame_ms"]
          << " ms (load and first draw " << c["load_ms"] << " ms, " << c["images_decoded_on_main_thread"]
          << " images decoded on the main thread)\n";
  std::snprintf(line, sizeof line, "Picture at 1920x1080: %.2f ms on the main thread (its frame: %.2f ms)\n", capture_ms,
                capture_frame_ms);
  human << line;
  std::snprintf(line, sizeof line, "First frame at 1280x720: %.1f ms after process start (median of %zu)\n", first_frame,
                starts.size());
  human << line;
  std::snprintf(line, sizeof line,
                "Memory: peak %.0f MB resident, %.0f MB of textures held at the end, %.0f MB at most (%.2fx)\n",
                play.peak_rss_mb, play.texture_mb, play.texture_mb_max, memory_ratio);
  human << line << "In a window (process CPU, every thread):\n" << window.text << "Targets:\n";
  for (const Json& t : targets) {
    std::snprintf(line, sizeof line, "  %-28s %10.3f  limit %8.3f  %s\n", t["name"].get<std::string>().c_str(),
                  t["value"].get<double>(), t["limit"].get<double>(), t["met"].get<bool>() ? "met" : "MISSED");
    human << line;
  }
  std::ofstream(fs::path(o.out_dir) / "summary.txt") << human.str();
  std::cout << human.str() << "Summary: " << (fs::path(o.out_dir) / "summary.json").string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless: SDL draws into memory and plays into nothing.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  BenchOptions o;
  bool help = false;
  if (auto wrong = parse_bench_options({argv + 1, argv + argc}, o, help)) return usage(*wrong);
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  const fs::path data_folder = fs::temp_directory_path() / ("game-bench-" + std::to_string(getpid()));
  fs::create_directories(data_folder);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{data_folder};
  const std::string data_dir = data_folder.string();

  if (o.resizes_only) return print_resizes(data_dir);
  if (o.play_only) return print_play_through(o.play_file, data_dir);
  if (o.storm_only) return print_tap_storms(data_dir);
  if (o.scenes_only) return print_scenes(o.sizes, o.frames, data_dir);
  if (!o.draw_scene.empty()) {
    if (o.draw_out.empty()) return usage("--draw-list needs an output file");
    return write_draw_list(o.draw_scene, o.draw_size, o.draw_out, data_dir);
  }
  const WindowReport window = window_report(o.exe, o.out_dir, data_dir);
  if (o.window_only) return write_window_report(window, o.out_dir);
  return run_whole_bench(o, window, data_dir);
}
