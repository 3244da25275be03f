/*
 * Stores a factory under the name "Level3"; each call builds a new instance.
 */
#include "scenes/snowman/register.hpp"

#include "scenes/snowman/level3.hpp"

namespace snowman {
void register_scripts(eng::Registry& registry) {
  registry.scripts["Level3"] = [] { return std::make_unique<Level3>(); };
}
}  // namespace snowman
