#include "scenes/snowman/register.hpp"

namespace snowman {
void register_scripts(eng::Registry&) {}
}
