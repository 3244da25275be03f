#pragma once
// The game on top of the engine: its scripts and behaviours by name, and the hooks it adds to the engine.

#include "engine/engine.hpp"

namespace game {

eng::Registry registry();
// Game-wide hooks (state for the trace, scripted-play commands of the services). Call once after the engine exists.
void install(eng::Engine& engine);

}  // namespace game
