#pragma once
#include "engine/script.hpp"

namespace dress_up {
// "Level1" (Elsa) and "Level2" (Anna).
void register_scripts(eng::Registry& registry);
}
