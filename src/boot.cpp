#include "boot.hpp"

namespace game {

std::unique_ptr<App> boot(BootDef def, std::string& error) {
  auto app = std::make_unique<App>(std::move(def.platform), std::move(def.jobs), std::move(def.settings),
                                   std::move(def.ads));
  app->trace.keep_in_memory = def.trace_in_memory;
  app->trace.echo = std::move(def.trace_echo);
  if (!def.trace_file.empty() && !app->trace.open_file(def.trace_file)) {
    error = "cannot write the trace " + def.trace_file;
    return nullptr;
  }
  const std::string scenes = def.engine.assets + "/scenes";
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
    error = "no scene named " + def.scene + " in " + scenes;
    return nullptr;
  }
  return app;
}

}  // namespace game
