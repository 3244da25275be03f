#pragma once
// Drives the real game (or a fixture scene) headless on the fixed step: tap by name, press Back, advance time,
// and read back objects and the trace (sounds, URLs, files, logs, scene loads).

#include <optional>
#include <string>
#include <vector>

#include "boot.hpp"
#include "engine/engine_testing.hpp"
#include "platform/headless/headless_platform.hpp"
#include "simulated_ads.hpp"

namespace test {

struct HarnessOptions {
  int width = 1920, height = 1080;
  std::string scene = "Title";
  std::optional<std::string> clock;
  std::string data_dir;
  std::optional<eng::Registry> registry;  // default: the game's
  // 0: live play, on real frame times (frames() then passes 1/60 s each unless told otherwise).
  double fixed_step = 1.0 / 60.0;
  bool parental_gate = true;  // off: link buttons open their address at once
  // The stand-in ads network, as scripted play has it (loads settle at once on the fixed step, a second later in
  // live play; rewards from a thread of its own); off: the game's own service, with no ads network.
  bool stand_in_ads = true;
  // Folders with scenes/ of their own (copies of the game's scenes with a change), looked in after the game's.
  std::vector<std::string> extra_roots;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});

  eng::Engine& engine() { return *app_->engine; }
  // What only tests read of the engine (its scene, script, picture saver).
  eng::testing::EngineView inspect() { return eng::testing::EngineView(*app_->engine); }
  game::Game& game() { return app_->game; }
  state::GameState& state() { return game().state(); }
  plat::HeadlessPlatform& platform() { return *platform_; }
  eng::Trace& trace() { return app_->trace; }
  // The stand-in ads network (none when the options turned it off).
  ads::Simulated& ads();

  void frames(int n, plat::FrameInput input = {});
  void advance(double seconds);
  // Presses the pointer for one frame over the centre of the named active object's collider.
  void tap(const std::string& name);
  void tap_at(float x, float y);
  void back(double seconds = 0);
  void resize(int w, int h) { platform_->set_screen_size({w, h}); }

  // Any object, active or not: "Name" or "Name/1/0".
  eng::Obj obj(const std::string& path) { return app_->engine->world().find_path(path); }
  double time() const { return app_->engine->time(); }
  // How many objects of that name exist, active or not (effect clones).
  int count_named(const std::string& name);

  // Trace events of one kind, optionally only those after a mark.
  std::size_t mark() const { return app_->trace.events().size(); }
  std::vector<eng::Json> events(const std::string& kind, std::size_t since = 0) const;
  std::vector<std::string> sounds(std::size_t since = 0) const;   // clips played
  std::vector<std::string> urls(std::size_t since = 0) const;
  std::vector<std::string> logs(std::size_t since = 0) const;
  std::vector<std::string> scenes(std::size_t since = 0) const;   // names of scenes loaded
  // Time of the first event of a kind whose field equals a value, after a mark; -1 when none.
  double time_of(const std::string& kind, const std::string& field, const std::string& value,
                 std::size_t since = 0) const;

 private:
  plat::HeadlessPlatform* platform_ = nullptr;  // the app's
  std::unique_ptr<game::App> app_;
  bool live_ = false;
  ads::Simulated* ads_ = nullptr;  // the game's
};

}  // namespace test
