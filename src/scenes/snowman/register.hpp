#pragma once
#include "engine/script.hpp"

namespace snowman {
// "Level3": the snowman and the showcase.
void register_scripts(eng::Registry& registry);
}
