#include "soak.hpp"

#include "player.hpp"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "boot.hpp"
#include "engine/engine.hpp"
#include "engine/scripted_play.hpp"
#include "engine/thread_jobs.hpp"
#include "game.hpp"
#include "kit/scene_names.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/png_codec.hpp"
#include "simulated_ads.hpp"

namespace soak {
namespace fs = std::filesystem;

namespace {

constexpr long kFramesPerHour = kFps * 3600;
constexpr std::size_t kMaxProblems = 20;

class Run {
 public:
  explicit Run(const Options& o) : o_(o), player_(o.seed, o.quits, o.screen), target_frames_(std::llround(o.seconds * kFps)) {}
  ~Run() { remove_data_dir(); }

  eng::Json play();

 private:
  double game_seconds() const { return static_cast<double>(frames_) / kFps; }
  bool time_up() const { return frames_ >= target_frames_; }

  void make_data_dir();
  void remove_data_dir();
  void start_app();
  void stop_app();
  bool step(const plat::FrameInput& in);
  void act();
  void on_event(const eng::Json& e);
  void problem(const std::string& what);
  void take_warmup(const char* why);
  eng::Json report();

  const Options o_;
  Player player_;
  const long target_frames_;
  std::string data_dir_;
  std::unique_ptr<game::App> app_;
  plat::HeadlessPlatform* platform_ = nullptr;  // the app's
  game::Game* game_ = nullptr;
  eng::Engine* engine_ = nullptr;
  std::string last_scene_;

  // What happened.
  long frames_ = 0;
  long starts_ = 0, quits_ = 0;
  long textures_released_ = 0;  // by the apps that have ended
  long scenes_entered_ = 0, showcases_ = 0, replays_ = 0;
  long pictures_ = 0, file_errors_ = 0, trouble_logs_ = 0;
  std::uintmax_t picture_bytes_ = 0;
  std::map<std::string, long> scene_entries_, events_, ad_events_;
  GateCounts gate_;
  std::size_t peak_objects_ = 0;
  std::vector<std::string> problems_;
  long problem_count_ = 0;

  // Memory.
  long rss_start_kb_ = 0, rss_warm_kb_ = 0;
  bool warmed_ = false;
  std::string warmup_by_;
  double warmup_at_ = 0;
  std::vector<long> rss_hourly_kb_;
  // (game seconds, kB) at every scene entry after the warm-up.
  std::vector<std::pair<double, long>> rss_samples_;
  // The same at the title of every replay after an app's first: by then that app holds the images of every scene
  // it has shown, so one app's readings are alike unless something leaks. Apps differ by the images they asked
  // for, so the growth is the slope within each app, pooled over them all; one reading list per app.
  std::vector<std::vector<std::pair<double, long>>> rss_warm_samples_;
  long app_replays_ = 0;
  bool warm_reading_due_ = false, warmup_reading_due_ = false;
  long warm_app_ = -1;  // the app the last reading list belongs to
  // Images decode on a background thread that the fixed step outruns; a reading that waits for it to catch up
  // counts the images the app has asked for, not how far the thread has got.
  long settled_resident_kb();
  void hold_largest_frame();
};

void Run::make_data_dir() {
  std::string pattern = (fs::temp_directory_path() / "soak-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
  data_dir_ = pattern;
}

void Run::remove_data_dir() {
  if (data_dir_.empty()) return;
  std::error_code ec;
  fs::remove_all(data_dir_, ec);
  data_dir_.clear();
}

// Like the app starting: a new platform, trace, game (a fresh game state and ads service) and engine.
void Run::start_app() {
  const plat::Size screen = player_.screen();
  auto platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{screen.w, screen.h, false, data_dir_});
  platform_ = platform.get();
  eng::EngineOptions eo;
  eo.assets = o_.assets;
  eo.data_dir = data_dir_;
  // A fixed calendar that goes on across restarts: picture names repeat run to run, not within one.
  static const eng::LocalTime kFirstStart = *eng::parse_time("2024-03-05 09:00:00");
  eo.clock = eng::add_seconds(kFirstStart, game_seconds());
  player_.app_started();
  last_scene_.clear();
  app_replays_ = 0;
  ++starts_;
  std::string error;
  app_ = game::boot({.platform = std::move(platform),
                     .jobs = std::make_unique<eng::ThreadJobs>(),
                     .engine = std::move(eo),
                     .trace_in_memory = false,
                     .trace_echo = [this](const eng::Json& e) { on_event(e); },
                     .settings = {.parental_gate = o_.parental_gate},
                     // The stand-in ads network, as scripted play has it: the player fills it and takes rewards.
                     .ads = [](ads::Host host) {
                       return std::make_unique<ads::Simulated>(
                           std::move(host), ads::SimulatedOptions{.listener = ads::listen_on_own_thread});
                     }},
                    error);
  if (!app_) throw std::runtime_error(error);
  game_ = &app_->game;
  engine_ = app_->engine.get();
  hold_largest_frame();
}

// The frame buffer of the largest screen, which an app may come to hold anyway, taken at its start, so that
// readings do not move with the screens the player happened to resize to. Textures come and go with the scenes.
void Run::hold_largest_frame() {
  plat::Size largest = kScreens[0];
  for (plat::Size s : kScreens)
    if (s.w * s.h > largest.w * largest.h) largest = s;
  platform_->set_screen_size(largest);
  engine_->screenshot();
  platform_->set_screen_size(player_.screen());
  settled_resident_kb();
}

void Run::stop_app() {
  if (engine_) textures_released_ += long(engine_->resources().released());
  app_.reset();
  engine_ = nullptr;
  game_ = nullptr;
  platform_ = nullptr;
}

// One frame. False when the game quit on it; a new app is running by then.
bool Run::step(const plat::FrameInput& in) {
  const bool going = engine_->step(in);
  ++frames_;
  // Read between frames, never inside one (a scene's load reports its entry).
  if (warmup_reading_due_ && going) {
    warmup_reading_due_ = false;
    rss_warm_kb_ = settled_resident_kb();
  }
  if (warm_reading_due_ && going) {
    warm_reading_due_ = false;
    if (warm_app_ != starts_) {
      rss_warm_samples_.emplace_back();
      warm_app_ = starts_;
    }
    rss_warm_samples_.back().push_back({game_seconds(), settled_resident_kb()});
  }
  peak_objects_ = std::max(peak_objects_, engine_->world().live_objects());
  if (frames_ % kFramesPerHour == 0) {
    rss_hourly_kb_.push_back(resident_kb());
    if (o_.progress) {
      o_.progress("hour " + std::to_string(frames_ / kFramesPerHour) + ": " + std::to_string(scenes_entered_) +
                  " scenes, " + std::to_string(replays_) + " replays, " + std::to_string(quits_) + " quits, rss " +
                  std::to_string(rss_hourly_kb_.back()) + " kB");
    }
  }
  if (!warmed_ && game_seconds() >= o_.warmup_fallback_seconds) take_warmup("fixed time");
  if (!going) {
    ++quits_;
    stop_app();
    start_app();
  }
  return going;
}

// The player's next action, carried out at once.
void Run::act() {
  const Plan plan = player_.next(*engine_, *game_);
  if (plan.resized) platform_->set_screen_size(player_.screen());
  for (const Plan::Frames& run : plan.frames) {
    for (long i = 0; i < run.count && !time_up(); ++i)
      if (!step(run.input) && run.until_quit) break;
  }
}

void Run::problem(const std::string& what) {
  ++problem_count_;
  if (problems_.size() < kMaxProblems) problems_.push_back(what);
}

long Run::settled_resident_kb() {
  eng::Resources& resources = engine_->resources();
  while (resources.pending() > 0) {
    resources.make_prefetched_textures(1e9);
    if (resources.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Memory the allocator keeps free from earlier apps' textures (in every thread's arena) is not a leak.
  malloc_trim(0);
  return resident_kb();
}

void Run::take_warmup(const char* why) {
  warmed_ = true;
  warmup_by_ = why;
  warmup_at_ = game_seconds();
  warmup_reading_due_ = true;
  // The peak from here on is the one that counts.
  std::ofstream("/proc/self/clear_refs") << "5";
}

void Run::on_event(const eng::Json& e) {
  const std::string kind = e["event"].get<std::string>();
  ++events_[kind];
  gate_.count(e);
  if (kind == "scene") {
    const std::string name = e["name"].get<std::string>();
    ++scenes_entered_;
    ++scene_entries_[name];
    if (name == "Title" && last_scene_ == "Level3") {
      ++replays_;
      if (!warmed_) take_warmup("first replay");
      if (++app_replays_ >= 2) warm_reading_due_ = true;
    }
    last_scene_ = name;
    if (warmed_) rss_samples_.push_back({game_seconds(), resident_kb()});
  } else if (kind == "sound") {
    // The dolls' entrance is the showcase's first sound.
    if (e["clip"].get<std::string>().find("dollin") != std::string::npos) ++showcases_;
  } else if (kind == "file") {
    const fs::path path = e["path"].get<std::string>();
    const std::string why = picture_problem(path, e["bytes"].get<std::uintmax_t>());
    if (!why.empty()) {
      problem(why);
      return;
    }
    if (auto image = plat::decode_png_file(path.string());
        !image || image->width != player_.screen().w || image->height != player_.screen().h) {
      problem(path.filename().string() + ": not a picture of the " + std::to_string(player_.screen().w) + "x" +
              std::to_string(player_.screen().h) + " screen");
      return;
    }
    ++pictures_;
    picture_bytes_ += e["bytes"].get<std::uintmax_t>();
    std::error_code ec;
    fs::remove(path, ec);
  } else if (kind == "file_error") {
    ++file_errors_;
    problem("picture not saved: " + e["error"].get<std::string>());
  } else if (kind == "ad") {
    ++ad_events_[e["kind"].get<std::string>() + " " + e["action"].get<std::string>()];
  } else if (kind == "log") {
    const std::string text = e["text"].get<std::string>();
    if (trouble_log(text)) {
      ++trouble_logs_;
      problem("log at frame " + std::to_string(frames_ + 1) + ": " + text);
    }
  }
}

eng::Json Run::play() {
  const auto wall_start = std::chrono::steady_clock::now();
  make_data_dir();
  rss_start_kb_ = resident_kb();
  start_app();
  while (!time_up()) act();
  const std::size_t objects_end = engine_->world().live_objects();
  const long rss_end = resident_kb();
  const long peak_after_warmup = warmed_ ? status_kb("VmHWM") : 0;
  stop_app();
  remove_data_dir();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  eng::Json r = report();
  r["objects_end"] = objects_end;
  r["rss_end_kb"] = rss_end;
  r["peak_rss_after_warmup_kb"] = warmed_ ? eng::Json(peak_after_warmup) : eng::Json(nullptr);
  if (rss_samples_.size() >= 2) {
    long lo = rss_samples_.front().second, hi = lo;
    for (const auto& [t, kb] : rss_samples_) {
      lo = std::min(lo, kb);
      hi = std::max(hi, kb);
    }
    r["rss_after_warmup_min_kb"] = lo;
    r["rss_after_warmup_max_kb"] = hi;
    r["growth_kb_per_hour_all_entries"] = std::round(slope_kb_per_hour(rss_samples_) * 10) / 10;
  } else {
    r["growth_kb_per_hour_all_entries"] = nullptr;
  }
  // Pooled within-app slope: each app's readings about their own means, over apps that lived an hour or more
  // after their second replay (a shorter life is mostly images and screens it had not needed yet).
  std::size_t readings = 0, apps = 0;
  eng::Json warm = eng::Json::array();
  for (const auto& app : rss_warm_samples_) {
    eng::Json list = eng::Json::array();
    for (const auto& [t, kb] : app) list.push_back(kb);
    warm.push_back(list);
    readings += app.size();
  }
  r["growth_kb_per_hour"] = pooled_growth_kb_per_hour(rss_warm_samples_, 3600, &apps);
  r["warm_readings"] = readings;
  r["growth_apps"] = apps;
  r["rss_warm_kb"] = warm;
  r["wall_seconds"] = std::round(wall * 10) / 10;
  r["frames_per_wall_second"] = wall > 0 ? std::llround(static_cast<double>(frames_) / wall) : 0;
  return r;
}

eng::Json Run::report() {
  eng::Json r = eng::Json::object();
  r["hours"] = std::round(game_seconds() / 3600.0 * 1000) / 1000;
  r["seed"] = o_.seed;
  r["quits_allowed"] = o_.quits;
  r["parental_gate"] = o_.parental_gate;
  r["screen"] = o_.screen ? std::to_string(o_.screen->w) + "x" + std::to_string(o_.screen->h) : "changing";
  r["frames"] = frames_;
  r["scenes_entered"] = scenes_entered_;
  eng::Json entries = eng::Json::object();
  bool all = showcases_ > 0;
  for (const scenes::Scene& scene : scenes::kScenes) {
    const char* s = scene.name;
    const auto it = scene_entries_.find(s);
    entries[s] = it == scene_entries_.end() ? 0 : it->second;
    all = all && entries[s] > 0;
  }
  for (const auto& [name, n] : scene_entries_)
    if (!entries.contains(name)) entries[name] = n;
  r["scene_entries"] = entries;
  r["showcases"] = showcases_;
  r["replays"] = replays_;
  r["every_scene_reached"] = all;
  r["starts"] = starts_;
  r["quits"] = quits_;
  player_.report_counts(r);
  gate_.report(r);
  r["ad_events"] = ad_events_;
  r["pictures_saved"] = pictures_;
  r["picture_bytes"] = picture_bytes_;
  r["file_errors"] = file_errors_;
  r["trouble_logs"] = trouble_logs_;
  r["events"] = events_;
  r["peak_objects"] = peak_objects_;
  r["textures_released"] = textures_released_ + (engine_ ? long(engine_->resources().released()) : 0);
  r["problem_count"] = problem_count_;
  r["problems"] = problems_;
  r["warmup"] = warmed_ ? warmup_by_ : "none";
  r["warmup_at_s"] = warmed_ ? eng::Json(std::round(warmup_at_ * 10) / 10) : eng::Json(nullptr);
  r["rss_start_kb"] = rss_start_kb_;
  r["rss_after_warmup_kb"] = warmed_ ? eng::Json(rss_warm_kb_) : eng::Json(nullptr);
  r["rss_hourly_kb"] = rss_hourly_kb_;
  return r;
}

}  // namespace

eng::Json run(const Options& options) {
  // Pictures of megabytes come and go with the scenes. glibc raises its mmap threshold past the first one freed and
  // keeps later ones in heaps that fragment and are seldom given back, which moves readings by tens of megabytes
  // with nothing leaking; at a fixed threshold each picture is mapped and given back whole, so readings show what
  // the game holds. (The SDL game keeps glibc's default: its software renderer's turned draws take large scratch
  // buffers every frame, which would then be mapped afresh each time.)
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  Run run(options);
  return run.play();
}

eng::Json comparable(eng::Json report) {
  for (const char* key : {"rss_start_kb", "rss_after_warmup_kb", "rss_end_kb", "peak_rss_after_warmup_kb", "rss_hourly_kb",
                          "rss_after_warmup_min_kb", "rss_after_warmup_max_kb", "growth_kb_per_hour",
                          "growth_kb_per_hour_all_entries", "rss_warm_kb", "wall_seconds",
                          "frames_per_wall_second"})
    report.erase(key);
  return report;
}

std::string picture_problem(const fs::path& path, std::uintmax_t bytes) {
  std::error_code ec;
  const std::string name = path.filename().string();
  if (!fs::is_regular_file(path, ec)) return name + ": no such file";
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size != bytes)
    return name + ": " + std::to_string(size) + " bytes on disk, " + std::to_string(bytes) + " saved";
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char head[8] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  const std::size_t got = f ? std::fread(head, 1, sizeof head, f) : 0;
  if (f) std::fclose(f);
  if (got != sizeof head || !std::equal(std::begin(head), std::end(head), std::begin(kSignature)))
    return name + ": not a PNG file";
  return {};
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

long resident_kb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages_total = 0, pages_resident = 0;
  const int got = std::fscanf(f, "%ld %ld", &pages_total, &pages_resident);
  std::fclose(f);
  if (got != 2) return 0;
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace soak
