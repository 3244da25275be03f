#pragma once
// Shared steps of the music and ads tests.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "harness/harness.hpp"
#include "harness/timings.hpp"
#include "kit/unlock_panel.hpp"
#include "services/music.hpp"

namespace svc {

inline kit::SceneKit& kit(test::Harness& h) { return *static_cast<kit::SceneKit*>(h.inspect().script()); }
inline kit::RewardedLevel& level(test::Harness& h) { return *static_cast<kit::RewardedLevel*>(h.inspect().script()); }

// The scripted-play commands, as a play script gives them.
inline void command(test::Harness& h, const std::string& verb, std::vector<std::string> args = {}) {
  const std::string error = h.game().command(verb, args).value_or("no such command");
  if (!error.empty()) throw std::runtime_error(verb + ": " + error);
}
inline void ads_fill(test::Harness& h, bool ready) { command(h, "ads", {ready ? "ready" : "empty"}); }

// Loads a scene the way a scene's own sequence does, and runs its first frame.
inline void enter(test::Harness& h, const std::string& scene) {
  h.engine().load_scene(scene);
  h.frames(1);
}

// A scene's opening over: the title's takes no time.
constexpr double kLevelSelectOpened = test::timing::kLevelSelectOpening + test::timing::kPast;
constexpr double kElsaLevelOpened = test::timing::kElsaLevelOpening + test::timing::kPast;
constexpr double kSnowmanLevelOpened = test::timing::kSnowmanLevelOpening + test::timing::kPast;

// What an opening of the offer panel would do (no step of the game opens it; scene content may).
inline void open_offer_panel(test::Harness& h) { level(h).show_offer(); }

// The one music player of the run and whether it is silenced.
inline eng::Obj music_player(test::Harness& h) { return h.game().context().music.player(); }
inline bool music_muted(test::Harness& h) { return music_player(h) && music_player(h).muted(); }

// The "ad" events of the trace as "kind action", e.g. "video show".
inline std::vector<std::string> ad_events(const test::Harness& h, std::size_t since = 0) {
  std::vector<std::string> out;
  for (const auto& e : h.events("ad", since))
    out.push_back(e["kind"].get<std::string>() + " " + e["action"].get<std::string>());
  return out;
}

inline int count_of(const std::vector<std::string>& list, const std::string& item) {
  return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// Objects that carry a music script, removed ones excluded.
inline int music_objects(test::Harness& h) {
  int n = 0;
  eng::World& w = h.engine().world();
  for (eng::ObjectId id : w.scene_order()) {
    const eng::Object* o = w.get(id);
    if (!o || o->removing) continue;
    for (const auto& b : o->behaviours)
      if (dynamic_cast<const services::MusicObject*>(b.get())) ++n;
  }
  return n;
}

}  // namespace svc
