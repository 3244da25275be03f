#include "soak.hpp"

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
#include "game.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/png_codec.hpp"
#include "services/ads_service.hpp"

namespace soak {
namespace fs = std::filesystem;

namespace {

constexpr long kFps = 60;
constexpr long kFramesPerHour = kFps * 3600;

// Phone and tablet screens, landscape; none so big that a saved picture is slow.
constexpr plat::Size kScreens[] = {{2400, 1080}, {1920, 1080}, {2048, 1536}, {1280, 720}, {1024, 768}};

// How strongly the monkey is drawn to an object by name; everything else gets kDefaultPull. The buttons that move
// the game on pull hard, so it gets through every scene and back to the title many times an hour, and the quit
// dialog's yes pulls little, so quits do not keep it from the end.
struct Pull {
  const char* name;
  int weight;
};
constexpr Pull kPulls[] = {
    {"PlayBtn", 40}, {"Level1", 40},     {"Level2", 40},     {"Level3", 40},      {"DoneBtn", 12},
    {"ReLoadBtn", 6}, {"DownloadBtn", 5}, {"no_quit", 10},    {"yes_quit", 1},     {"watch", 3},
    {"Close", 8},     {"ok_btn", 8},      {"ok_btn_not", 8},  {"MusicBtn", 2},     {"fbBtn", 1},
    {"MGBtn", 1},
};
constexpr int kDefaultPull = 3;

enum class Action { tap_object, tap_anywhere, back_short, back_long, resize, reward, ads_fill };
struct ActionWeight {
  Action action;
  int weight;
};
constexpr ActionWeight kActions[] = {
    {Action::tap_object, 60}, {Action::tap_anywhere, 15}, {Action::back_short, 2}, {Action::back_long, 1},
    {Action::resize, 2},     {Action::reward, 3},       {Action::ads_fill, 1},
};

// Log lines that mean the game met something it could not do.
constexpr const char* kTroubleLogs[] = {"missing sprite", "missing sound", "no scene named", "unknown behaviour",
                                        "unknown scene script", "no method ", "cannot assign", "clone of a template",
                                        "missing clip"};
constexpr std::size_t kMaxProblems = 20;

const char* const kScenes[] = {"Title", "LevelSelect", "Level1", "Level2", "Level3"};

class Run {
 public:
  explicit Run(const Options& o) : o_(o), rng_(o.seed), target_frames_(std::llround(o.seconds * kFps)) {}
  ~Run() { remove_data_dir(); }

  eng::Json play();

 private:
  struct Target {
    std::string name;
    float x = 0, y = 0;
  };

  // ---- randomness: one generator, portable arithmetic on its output ----
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  long between(long lo, long hi) { return lo + static_cast<long>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  template <class Item, class WeightOf>
  const Item& weighted(const std::vector<Item>& items, WeightOf weight_of) {
    long total = 0;
    for (const Item& i : items) total += weight_of(i);
    long r = static_cast<long>(below(static_cast<std::uint64_t>(total)));
    for (const Item& i : items) {
      r -= weight_of(i);
      if (r < 0) return i;
    }
    return items.back();
  }

  double game_seconds() const { return static_cast<double>(frames_) / kFps; }
  bool time_up() const { return frames_ >= target_frames_; }

  void make_data_dir();
  void remove_data_dir();
  void start_app();
  void stop_app();
  bool step(const plat::FrameInput& in);
  void idle(long frames);
  void act();
  std::vector<Target> targets();
  void tap(float x, float y);
  void hold_back(long frames);
  void on_event(const eng::Json& e);
  void problem(const std::string& what);
  void take_warmup(const char* why);
  eng::Json report();

  const Options o_;
  std::mt19937_64 rng_;
  const long target_frames_;
  std::string data_dir_;
  plat::Size screen_ = kScreens[1];
  std::unique_ptr<game::App> app_;
  plat::HeadlessPlatform* platform_ = nullptr;  // the app's
  game::Game* game_ = nullptr;
  eng::Engine* engine_ = nullptr;
  bool ads_fill_ = false;
  std::string last_scene_;

  // What happened.
  long frames_ = 0;
  long starts_ = 0, quits_ = 0;
  long taps_on_objects_ = 0, taps_anywhere_ = 0, back_short_ = 0, back_long_ = 0, resizes_ = 0;
  long rewards_ = 0, ads_fill_changes_ = 0;
  long textures_released_ = 0;  // by the apps that have ended
  long scenes_entered_ = 0, showcases_ = 0, replays_ = 0;
  long pictures_ = 0, file_errors_ = 0, trouble_logs_ = 0;
  std::uintmax_t picture_bytes_ = 0;
  std::map<std::string, long> scene_entries_, events_, ad_events_;
  std::set<std::string> tapped_names_;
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

// Least-squares slope of kB over hours; 0 with fewer than two distinct times.
double slope_kb_per_hour(const std::vector<std::pair<double, long>>& samples) {
  if (samples.size() < 2) return 0;
  double mx = 0, my = 0;
  for (const auto& [t, kb] : samples) {
    mx += t / 3600.0;
    my += static_cast<double>(kb);
  }
  mx /= static_cast<double>(samples.size());
  my /= static_cast<double>(samples.size());
  double sxy = 0, sxx = 0;
  for (const auto& [t, kb] : samples) {
    sxy += (t / 3600.0 - mx) * (static_cast<double>(kb) - my);
    sxx += (t / 3600.0 - mx) * (t / 3600.0 - mx);
  }
  return sxx > 0 ? sxy / sxx : 0;
}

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

// Like the app starting: a new platform, trace, game (a fresh game state and ads service thread) and engine.
void Run::start_app() {
  auto platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{screen_.w, screen_.h, false, data_dir_});
  platform_ = platform.get();
  eng::EngineOptions eo;
  eo.assets = o_.assets;
  eo.data_dir = data_dir_;
  // A fixed calendar that goes on across restarts: picture names repeat run to run, not within one.
  static const eng::LocalTime kFirstStart = *eng::parse_time("2024-03-05 09:00:00");
  eo.clock = eng::add_seconds(kFirstStart, game_seconds());
  ads_fill_ = false;
  last_scene_.clear();
  app_replays_ = 0;
  ++starts_;
  std::string error;
  app_ = game::boot({.platform = std::move(platform),
                     .engine = std::move(eo),
                     .trace_in_memory = false,
                     .trace_echo = [this](const eng::Json& e) { on_event(e); }},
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
  platform_->set_screen_size(screen_);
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

void Run::idle(long frames) {
  for (long i = 0; i < frames && !time_up(); ++i) step({});
}

// The engine's own list of touchable objects, by the centres of their colliders.
std::vector<Run::Target> Run::targets() {
  std::vector<Target> out;
  const plat::Size s = engine_->screen_size();
  for (const eng::Json& t : eng::touchables(*engine_)) {
    const float x = t["x"].get<float>() + t["w"].get<float>() / 2, y = t["y"].get<float>() + t["h"].get<float>() / 2;
    // A finger cannot reach what is parked off the screen (the closed quit dialog).
    if (x < 0 || y < 0 || x >= static_cast<float>(s.w) || y >= static_cast<float>(s.h)) continue;
    out.push_back({t["name"].get<std::string>(), x, y});
  }
  return out;
}

void Run::tap(float x, float y) {
  // Without quits no tap lands on the quit dialog's yes, whatever it was aimed at: the topmost collider wins.
  if (!o_.quits) {
    const eng::Vec3 at = engine_->camera().to_world(x, y);
    if (engine_->world().point_test(at.x, at.y).name() == "yes_quit") return;
  }
  plat::FrameInput in;
  in.pointer_pressed = true;
  in.pointer_x = x;
  in.pointer_y = y;
  step(in);
}

void Run::hold_back(long frames) {
  plat::FrameInput in;
  in.back_held = true;
  for (long i = 0; i < frames && !time_up(); ++i)
    if (!step(in)) return;
}

void Run::act() {
  static const std::vector<ActionWeight> actions(std::begin(kActions), std::end(kActions));
  switch (weighted(actions, [](const ActionWeight& a) { return a.weight; }).action) {
    case Action::tap_object: {
      const std::vector<Target> ts = targets();
      if (ts.empty()) break;
      const Target& t = weighted(ts, [](const Target& c) {
        for (const Pull& p : kPulls)
          if (c.name == p.name) return p.weight;
        return kDefaultPull;
      });
      ++taps_on_objects_;
      tapped_names_.insert(t.name);
      tap(t.x, t.y);
      break;
    }
    case Action::tap_anywhere: {
      const plat::Size s = engine_->screen_size();
      const float x = static_cast<float>(below(static_cast<std::uint64_t>(s.w)));
      const float y = static_cast<float>(below(static_cast<std::uint64_t>(s.h)));
      ++taps_anywhere_;
      tap(x, y);
      break;
    }
    case Action::back_short:
      ++back_short_;
      hold_back(1);
      break;
    case Action::back_long:
      ++back_long_;
      hold_back(between(kFps, 3 * kFps));
      break;
    case Action::resize: {
      plat::Size next = screen_;
      while (next == screen_) next = kScreens[below(std::size(kScreens))];
      screen_ = next;
      platform_->set_screen_size(screen_);
      ++resizes_;
      break;
    }
    case Action::reward:
      // The ads service's own thread raises the reward; this returns once its handlers have run, so the same
      // seed sees it on the same frame.
      game_->ads().grant_reward();
      ++rewards_;
      break;
    case Action::ads_fill:
      ads_fill_ = !ads_fill_;
      game_->ads().set_fill(ads_fill_);
      ++ads_fill_changes_;
      break;
  }
  // Mostly quick taps, now and then a pause long enough for a timed sequence to play out.
  const long r = static_cast<long>(below(100));
  idle(r < 60 ? between(5, 30) : r < 90 ? between(30, 180) : between(180, 900));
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
        !image || image->width != screen_.w || image->height != screen_.h) {
      problem(path.filename().string() + ": not a picture of the " + std::to_string(screen_.w) + "x" +
              std::to_string(screen_.h) + " screen");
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
    for (const char* trouble : kTroubleLogs) {
      if (text.find(trouble) != std::string::npos) {
        ++trouble_logs_;
        problem("log at frame " + std::to_string(frames_ + 1) + ": " + text);
        break;
      }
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
  double sxy = 0, sxx = 0;
  std::size_t readings = 0, apps = 0;
  eng::Json warm = eng::Json::array();
  for (const auto& app : rss_warm_samples_) {
    eng::Json list = eng::Json::array();
    for (const auto& [t, kb] : app) list.push_back(kb);
    warm.push_back(list);
    readings += app.size();
    if (app.back().first - app.front().first < 3600) continue;
    ++apps;
    double mt = 0, mk = 0;
    for (const auto& [t, kb] : app) {
      mt += t / 3600.0 / double(app.size());
      mk += double(kb) / double(app.size());
    }
    for (const auto& [t, kb] : app) {
      sxy += (t / 3600.0 - mt) * (double(kb) - mk);
      sxx += (t / 3600.0 - mt) * (t / 3600.0 - mt);
    }
  }
  r["warm_readings"] = readings;
  r["growth_apps"] = apps;
  r["rss_warm_kb"] = warm;
  r["growth_kb_per_hour"] = sxx > 0 ? eng::Json(std::round(sxy / sxx * 10) / 10) : eng::Json(nullptr);
  r["wall_seconds"] = std::round(wall * 10) / 10;
  r["frames_per_wall_second"] = wall > 0 ? std::llround(static_cast<double>(frames_) / wall) : 0;
  return r;
}

eng::Json Run::report() {
  eng::Json r = eng::Json::object();
  r["hours"] = std::round(game_seconds() / 3600.0 * 1000) / 1000;
  r["seed"] = o_.seed;
  r["quits_allowed"] = o_.quits;
  r["frames"] = frames_;
  r["scenes_entered"] = scenes_entered_;
  eng::Json entries = eng::Json::object();
  bool all = showcases_ > 0;
  for (const char* s : kScenes) {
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
  r["taps"] = taps_on_objects_ + taps_anywhere_;
  r["taps_on_objects"] = taps_on_objects_;
  r["taps_anywhere"] = taps_anywhere_;
  r["objects_tapped"] = tapped_names_.size();
  r["back_short"] = back_short_;
  r["back_long"] = back_long_;
  r["resizes"] = resizes_;
  r["rewards"] = rewards_;
  r["ads_fill_changes"] = ads_fill_changes_;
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
