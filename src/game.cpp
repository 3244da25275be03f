#include "game.hpp"

#include "kit/destroy.hpp"

namespace game {

eng::Registry registry() {
  eng::Registry r;
  r.behaviours["destroy"] = [] { return std::make_unique<kit::destroy>(); };
  return r;
}

void install(eng::Engine&) {}

}  // namespace game
