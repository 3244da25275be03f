/*
 * Builds an App from a BootDef, its trace ahead of the engine that uses it, then boots the scene;
 * on failure returns null with the reason in error.
 */
#include "boot.hpp"

#include <cerrno>
#include <cstring>

#include "kit/scene_names.hpp"

namespace game {

std::unique_ptr<App> boot(BootDef def, std::string& error) {
  auto app = std::make_unique<App>(std::move(def.platform), std::move(def.jobs), std::move(def.settings),
                                   std::move(def.ads));
  app->trace.keep_in_memory = def.trace_in_memory;
  app->trace.echo = std::move(def.trace_echo);
  if (!def.trace_file.empty() && !app->trace.open_file(def.trace_file)) {
    error = "cannot write the trace " + def.trace_file + ": " + std::strerror(errno);
    return nullptr;
  }
  // Taken now, since def.engine is moved from below and the error text still needs the path.
  const std::string scene_dir = def.engine.assets + "/scenes";
  // A scene that cannot load gives way to the title.
  if (def.engine.home_scene.empty()) def.engine.home_scene = scenes::kTitle;
  // These raw pointers stay valid after the return: the App is on the heap, and only its
  // unique_ptr moves.
  app->engine = std::make_unique<eng::Engine>(eng::EngineDef{
      .platform = app->platform.get(),
      .trace = &app->trace,
      .jobs = app->jobs.get(),
      .registry = def.registry ? std::move(*def.registry) : app->game.registry(),
      .hooks = &app->game,
      .options = std::move(def.engine),
      .console = std::move(def.console),
  });
  if (!app->engine->boot(def.scene)) {
    error = app->engine->failure().value_or("no scene named " + def.scene);
    // With assets "data" and scene "x" this gives "no scene named x in data/scenes"; other
    // failures keep their text.
    if (error.starts_with("no scene named")) error += " in " + scene_dir;
    return nullptr;
  }
  return app;
}

}  // namespace game
