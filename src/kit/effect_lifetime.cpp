/*
 * start() launches a static sequence with its own copy of the handle, which waits kLifetime before
 * removing the object.
 */
#include "kit/effect_lifetime.hpp"

#include "engine/scene_services.hpp"

namespace kit {

void EffectLifetime::start() { engine->sequences().start(remove_later(engine, self)); }

eng::Sequence EffectLifetime::remove_later(eng::SceneServices* engine, eng::Obj self) {
  co_await engine->sequences().wait(kLifetime);
  self.remove();
}

}  // namespace kit
