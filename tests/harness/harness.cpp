/*
 * Boots the game on a headless platform and drives it one engine step at a time, so that a test
 * can act and then read what happened. Input calls build a `FrameInput` and end in `Engine::step`,
 * directly or through `frames`. The readers filter the app's trace, which grows as the game runs,
 * so a test takes a mark first and passes it as `since` to see only later events. `app_` owns the
 * engine and the trace, while `platform_` and `ads_` merely borrow.
 */
#include "harness/harness.hpp"

#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/scripted_play.hpp"
#include "engine/thread_jobs.hpp"
#include "game.hpp"

namespace test {

Harness::Harness(HarnessOptions o) {
  auto platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{o.width, o.height, false, o.data_dir});
  // The raw pointer is taken before the `unique_ptr` moves into `boot`; afterwards the local one
  // is empty.
  platform_ = platform.get();
  eng::EngineOptions options;
  options.assets = GAME_ASSET_DIR;
  options.extra_roots = {GAME_TEST_ASSET_DIR};
  options.extra_roots.insert(options.extra_roots.end(), o.extra_roots.begin(), o.extra_roots.end());
  options.data_dir = o.data_dir;
  if (o.clock) options.clock = eng::parse_time(*o.clock);
  options.fixed_step = o.fixed_step;
  live_ = o.fixed_step == 0;
  // What the engine said while it booted, for the message when it cannot.
  auto boot_lines = std::make_shared<std::optional<std::string>>("");
  std::string error;
  app_ = game::boot({.platform = std::move(platform),
                     .jobs = std::make_unique<eng::ThreadJobs>(),
                     .engine = std::move(options),
                     .scene = o.scene,
                     .console = [boot_lines](double, const std::string& text, bool) {
                       // The console callback outlives this constructor, so it shares ownership of
                       // the buffer. Once the optional is reset after a good boot, later lines are
                       // dropped instead of piling up.
                       if (*boot_lines) **boot_lines += "\n  " + text;
                     },
                     .registry = std::move(o.registry),
                     .settings = {.parental_gate = o.parental_gate},
                     .ads = o.stand_in_ads ? ads::MakeService([this, delay = live_ ? 1.0 : 0.0](ads::Host host) {
                       auto service = std::make_unique<ads::Simulated>(
                           std::move(host), ads::SimulatedOptions{.fill_delay = delay,
                                                                  .listener = ads::listen_on_own_thread});
                       ads_ = service.get();
                       return service;
                     })
                                           : ads::MakeService()},
                    error);
  if (!app_) throw std::runtime_error("cannot boot scene " + o.scene + ": " + error + **boot_lines);
  boot_lines->reset();
}

ads::Simulated& Harness::ads() {
  if (!ads_) throw std::runtime_error("this harness plays on the game's own ads service");
  return *ads_;
}

void Harness::frames(int n, plat::FrameInput input) {
  // A zero `dt` counts as unset, so live play cannot be stepped with a frame of no length through
  // here.
  if (live_ && input.dt == 0) input.dt = 1.0 / 60.0;
  for (int i = 0; i < n; ++i) app_->engine->step(input);
}

// Rounds to whole frames at 60 a second: 2.6 gives 156 steps, while 0.005 gives 0.3 and so none.
void Harness::advance(double seconds) { frames(static_cast<int>(std::llround(seconds * 60.0))); }

void Harness::tap(const std::string& name) {
  std::string error;
  eng::Obj target = eng::resolve_tap_target(*app_->engine, name, error);
  if (!target) throw std::runtime_error("tap " + name + ": " + error);
  const eng::Rect r = app_->engine->world().collider_rect(target);
  // Colliders are in world units but the pointer is in screen pixels, so the centre goes through
  // the camera as it stands now.
  const eng::Vec2 p = app_->engine->camera().to_screen({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0});
  tap_at(p.x, p.y);
}

void Harness::tap_at(float x, float y) {
  plat::FrameInput in;
  in.dt = live_ ? 1.0 / 60.0 : 0;
  // The press lives in this one input only; the next step with a default input has the pointer up.
  in.pointer_pressed = true;
  in.pointer_x = x;
  in.pointer_y = y;
  app_->engine->step(in);
}

void Harness::back(double seconds) {
  plat::FrameInput in;
  in.back_held = true;
  // At least one frame runs, so the default of 0 seconds is still a press; 0.5 holds Back for 30
  // frames.
  frames(std::max(1, static_cast<int>(std::llround(seconds * 60.0))), in);
}

int Harness::count_named(const std::string& name) {
  int n = 0;
  eng::World& w = app_->engine->world();
  for (eng::ObjectId id : w.scene_order())
    if (w.handle(id).name() == name) ++n;
  return n;
}

std::vector<eng::Json> Harness::events(const std::string& kind, std::size_t since) const {
  std::vector<eng::Json> out;
  const auto& all = app_->trace.events();
  // `since` is an index into the whole trace, not into the events of this kind.
  for (std::size_t i = since; i < all.size(); ++i)
    if (all[i]["event"] == kind) out.push_back(all[i]);
  return out;
}

namespace {
std::vector<std::string> field_of(const std::vector<eng::Json>& events, const char* field) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e[field].get<std::string>());
  return out;
}
}  // namespace

std::vector<std::string> Harness::sounds(std::size_t since) const { return field_of(events("sound", since), "clip"); }
std::vector<std::string> Harness::urls(std::size_t since) const { return field_of(events("url", since), "address"); }
std::vector<std::string> Harness::logs(std::size_t since) const { return field_of(events("log", since), "text"); }
std::vector<std::string> Harness::scenes(std::size_t since) const { return field_of(events("scene", since), "name"); }

double Harness::time_of(const std::string& kind, const std::string& field, const std::string& value,
                        std::size_t since) const {
  for (const auto& e : events(kind, since))
    // From the frame number: the trace's "t" is rounded to milliseconds.
    if (e.contains(field) && e[field] == value) return static_cast<double>(e["frame"].get<std::uint64_t>()) / 60.0;
  return -1;
}

}  // namespace test
