/*
 * Plays the browser game a few frames per call with the seeded player's choices and turns the
 * game's trace events into a JSON report. advance() keeps its place in the current plan between
 * calls, so a plan may be spread over many of them. Events reach on_event(), which counts them
 * and, at a replay's title, only asks for a memory reading; advance() takes it after the step.
 * report() changes nothing and puts the counts and readings together.
 */
#include "web_soak.hpp"

#include <algorithm>
#include <cmath>

#include "kit/scene_names.hpp"

namespace soak {

namespace {
constexpr std::size_t kMaxProblems = 20;
}

// The player is built with quits off, so the whole run is one app's life, and with no fixed
// screen, so it may resize. Half a minute of play, 30 seconds, makes a target of 1800 frames.
WebSoak::WebSoak(eng::Engine& engine, game::Game& game, double seconds, std::uint64_t seed, WebSoakHooks hooks)
    : engine_(engine), game_(game), hooks_(std::move(hooks)), player_(seed, false), seed_(seed),
      target_frames_(std::llround(seconds * kFps)) {
  // The page takes the player's first screen before the first plan is made and before the starting
  // memory is read.
  hooks_.resize(player_.screen());
  at_start_ = hooks_.memory();
}

bool WebSoak::advance(long frames) {
  for (long n = 0; n < frames && frames_ < target_frames_; ++n) {
    // A plan without frames sends this round again for another, so the index below is always
    // within the plan.
    while (run_ >= plan_.frames.size()) {
      plan_ = player_.next(engine_, game_);
      if (plan_.resized) hooks_.resize(player_.screen());
      run_ = 0;
      done_in_run_ = 0;
    }
    const Plan::Frames& run = plan_.frames[run_];
    // A run of zero frames steps nothing but still uses up one turn of the loop, so a call can
    // play fewer frames than it was asked for; the return value tells whether to go on.
    if (done_in_run_ < run.count) {
      engine_.step(run.input);
      ++frames_;
      ++done_in_run_;
    }
    if (done_in_run_ >= run.count) {
      ++run_;
      done_in_run_ = 0;
    }
    // Read between frames, once the scene that asked for it has loaded.
    if (reading_due_) {
      reading_due_ = false;
      const PageMemory m = hooks_.memory();
      // The first reading is the baseline and stays out of the series: three replays leave two
      // readings in each list.
      if (!warmed_) {
        warmed_ = true;
        warmup_at_ = game_seconds();
        at_warmup_ = m;
      } else {
        wasm_readings_.push_back({game_seconds(), m.wasm_kb});
        js_readings_.push_back({game_seconds(), m.js_kb});
      }
    }
  }
  return frames_ < target_frames_;
}

// Every problem is counted but only the first 20 texts are kept: 25 problems give a count of 25
// and 20 lines.
void WebSoak::problem(const std::string& what) {
  ++problem_count_;
  if (problems_.size() < kMaxProblems) problems_.push_back(what);
}

void WebSoak::on_event(const eng::Json& e) {
  const std::string kind = e["event"].get<std::string>();
  ++events_[kind];
  gate_.count(e);
  if (kind == "scene") {
    const std::string name = e["name"].get<std::string>();
    ++scenes_entered_;
    ++scene_entries_[name];
    // The title of every replay holds what an app that has shown every scene holds: memory is read there, the
    // first time as the warm-up.
    if (name == "Title" && last_scene_ == "Level3") {
      ++replays_;
      reading_due_ = true;
    }
    // Set only after the comparison above, which needs the scene before this one.
    last_scene_ = name;
  } else if (kind == "sound") {
    if (e["clip"].get<std::string>().find("dollin") != std::string::npos) ++showcases_;
  } else if (kind == "file") {
    const std::string path = e["path"].get<std::string>();
    const std::uintmax_t bytes = e["bytes"].get<std::uintmax_t>();
    // Judged by the event's size and file name alone; the picture itself is not opened.
    if (bytes == 0 || !path.ends_with(".png")) {
      problem("a picture of " + std::to_string(bytes) + " bytes as " + path);
      return;
    }
    ++pictures_;
    picture_bytes_ += bytes;
  } else if (kind == "file_error") {
    ++file_errors_;
    problem("picture not saved: " + e["error"].get<std::string>());
  } else if (kind == "log") {
    const std::string text = e["text"].get<std::string>();
    if (trouble_log(text)) {
      ++trouble_logs_;
      problem("log at frame " + std::to_string(frames_) + ": " + text);
    }
  }
}

eng::Json WebSoak::report() const {
  eng::Json r = eng::Json::object();
  r["minutes"] = std::round(game_seconds() / 60.0 * 100) / 100;
  r["seed"] = seed_;
  r["frames"] = frames_;
  r["scenes_entered"] = scenes_entered_;
  eng::Json entries = eng::Json::object();
  bool all = showcases_ > 0;
  for (const scenes::Scene& scene : scenes::kScenes) {
    const char* s = scene.name;
    const auto it = scene_entries_.find(s);
    // A scene never entered is listed with 0, which also makes every_scene_reached false.
    entries[s] = it == scene_entries_.end() ? 0 : it->second;
    all = all && entries[s] > 0;
  }
  r["scene_entries"] = entries;
  r["showcases"] = showcases_;
  r["replays"] = replays_;
  r["every_scene_reached"] = all;
  player_.report_counts(r);
  gate_.report(r);
  r["pictures_saved"] = pictures_;
  r["picture_bytes"] = picture_bytes_;
  r["file_errors"] = file_errors_;
  r["trouble_logs"] = trouble_logs_;
  r["events"] = events_;
  r["problem_count"] = problem_count_;
  r["problems"] = problems_;
  r["warmup"] = warmed_ ? "first replay" : "none";
  r["warmup_at_s"] = warmed_ ? eng::Json(std::round(warmup_at_ * 10) / 10) : eng::Json(nullptr);
  r["wasm_heap_start_kb"] = at_start_.wasm_kb;
  r["js_heap_start_kb"] = at_start_.js_kb;
  // Null means that no replay came to be read, which a plain 0 would hide.
  r["wasm_heap_after_warmup_kb"] = warmed_ ? eng::Json(at_warmup_.wasm_kb) : eng::Json(nullptr);
  r["js_heap_after_warmup_kb"] = warmed_ ? eng::Json(at_warmup_.js_kb) : eng::Json(nullptr);
  eng::Json wasm = eng::Json::array(), js = eng::Json::array();
  for (const auto& [t, kb] : wasm_readings_) wasm.push_back(kb);
  for (const auto& [t, kb] : js_readings_) js.push_back(kb);
  r["wasm_heap_warm_kb"] = wasm;
  r["js_heap_warm_kb"] = js;
  r["warm_readings"] = wasm_readings_.size();
  // As the headless soak's growth, over the one app this is, whatever the span of its readings.
  r["growth_wasm_kb_per_hour"] = pooled_growth_kb_per_hour({wasm_readings_}, 0);
  r["growth_js_kb_per_hour"] = pooled_growth_kb_per_hour({js_readings_}, 0);
  return r;
}

}  // namespace soak
