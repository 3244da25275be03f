/*
 * Fills the registry's script table with two factories, so that one class serves both script
 * names.
 */
#include "scenes/dress_up/register.hpp"

#include "scenes/dress_up/dress_up_level.hpp"

namespace dress_up {
void register_scripts(eng::Registry& registry) {
  registry.scripts["Level1"] = [] { return std::make_unique<DressUpLevel>(kElsa); };
  registry.scripts["Level2"] = [] { return std::make_unique<DressUpLevel>(kAnna); };
}
}  // namespace dress_up
