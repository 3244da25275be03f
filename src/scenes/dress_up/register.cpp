#include "scenes/dress_up/register.hpp"

namespace dress_up {
void register_scripts(eng::Registry&) {}
}
