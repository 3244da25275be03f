/*
 * Forwards a script's sequence calls to the engine's runner; `engine` must be set before either.
 */
#include "engine/script.hpp"

#include "engine/scene_services.hpp"

namespace eng {

SequenceHandle SceneScript::start(Sequence s) { return engine->sequences().start(std::move(s)); }

WaitFor SceneScript::wait(double seconds) const { return engine->sequences().wait(seconds); }

}  // namespace eng
