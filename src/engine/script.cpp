#include "engine/script.hpp"

#include "engine/engine.hpp"

namespace eng {

void SceneScript::call(const std::string& name) {
  auto it = methods_.find(name);
  if (it != methods_.end()) it->second();
  else if (engine) engine->problem("no method " + name + " on this scene's script");
}

SequenceHandle SceneScript::start(Sequence s) { return engine->sequences().start(std::move(s)); }

WaitFor SceneScript::wait(double seconds) const { return engine->sequences().wait(seconds); }

void SceneScript::invoke(const std::string& name, double delay) { start(delayed_call(name, delay)); }

Sequence SceneScript::delayed_call(std::string name, double delay) {
  co_await wait(delay);
  call(name);
}

}  // namespace eng
