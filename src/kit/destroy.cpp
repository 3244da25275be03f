/*
 * Starts a sequence that waits out kLifetime and then removes the behaviour's own object.
 */
#include "kit/destroy.hpp"

#include "engine/engine.hpp"

namespace kit {

void destroy::start() { engine->sequences().start(destroy_it(engine, self)); }

eng::Sequence destroy::destroy_it(eng::Engine* engine, eng::Obj self) {
  co_await engine->sequences().wait(kLifetime);
  self.remove();
}

}  // namespace kit
