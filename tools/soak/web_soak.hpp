#pragma once
// The soak inside the browser's page: the same seeded player (player.hpp) plays the page's own game on the fixed
// step, a few frames at a time between animation frames, for one app's life (the quit dialog's yes is never
// tapped: a page cannot start itself again). It reports as the headless soak does, with the memory of the page:
// the wasm heap in use and the JS heap.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "game.hpp"
#include "player.hpp"

namespace soak {

struct PageMemory {
  long wasm_kb = 0;  // the wasm heap in use (allocated, not its size)
  long js_kb = 0;    // the page's JS heap in use, after a collection where the page may ask for one
};

struct WebSoakHooks {
  std::function<void(plat::Size)> resize;
  std::function<PageMemory()> memory;
};

class WebSoak {
 public:
  WebSoak(eng::Engine& engine, game::Game& game, double seconds, std::uint64_t seed, WebSoakHooks hooks);
  // Every trace line of the game.
  void on_event(const eng::Json& e);
  // Runs up to `frames` frames of the plan; false once the time is up.
  bool advance(long frames);
  double game_seconds() const { return static_cast<double>(frames_) / kFps; }
  eng::Json report() const;

 private:
  void problem(const std::string& what);
  eng::Engine& engine_;
  game::Game& game_;
  WebSoakHooks hooks_;
  Player player_;
  std::uint64_t seed_;
  long target_frames_;
  Plan plan_;
  std::size_t run_ = 0;  // in plan_.frames
  long done_in_run_ = 0;

  long frames_ = 0;
  long scenes_entered_ = 0, showcases_ = 0, replays_ = 0, pictures_ = 0, file_errors_ = 0, trouble_logs_ = 0;
  std::uintmax_t picture_bytes_ = 0;
  std::map<std::string, long> scene_entries_, events_;
  GateCounts gate_;
  std::string last_scene_;
  std::vector<std::string> problems_;
  long problem_count_ = 0;
  bool warmed_ = false, reading_due_ = false;
  double warmup_at_ = 0;
  PageMemory at_start_, at_warmup_;
  std::vector<std::pair<double, long>> wasm_readings_, js_readings_;
};

}  // namespace soak
