#pragma once
// One way to start the game: the platform and the job runner a main made, then the trace, the game and the engine,
// wired in this order and booted into the first scene. Both mains, the test harness, the soak and the bench start it
// so.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "game.hpp"

namespace game {

struct BootDef {
  std::unique_ptr<plat::Platform> platform;  // required: the SDL, headless or browser backend
  std::unique_ptr<eng::JobRunner> jobs;      // required: threads of the game's own, or inline in the browser
  eng::EngineOptions engine;
  std::string scene = "Title";
  std::string trace_file;        // where the trace is written as it goes; none when empty
  bool trace_in_memory = true;   // kept for reading back (tests); off for long runs
  std::function<void(const eng::Json& line)> trace_echo;
  std::function<void(double time, const std::string& text, bool problem)> console;
  std::optional<eng::Registry> registry;  // fixtures: scripts other than the game's
  state::Settings settings;
  ads::MakeService ads;                   // none: the game's own ads service, with no ads network behind it
};

// A started game. Made in the members' order, torn down in the reverse.
struct App {
  App(std::unique_ptr<plat::Platform> p, std::unique_ptr<eng::JobRunner> j, state::Settings settings,
      ads::MakeService ads)
      : platform(std::move(p)), jobs(std::move(j)), game(std::move(settings), std::move(ads)) {}
  std::unique_ptr<plat::Platform> platform;
  std::unique_ptr<eng::JobRunner> jobs;
  eng::Trace trace;
  Game game;
  std::unique_ptr<eng::Engine> engine;
};

// The game in its first scene; none, and why, when the trace cannot be written or there is no such scene.
std::unique_ptr<App> boot(BootDef def, std::string& error);

}  // namespace game
