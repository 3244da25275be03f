/*
 * Keeps one player: a different candidate is removed, the same one kept again.
 */
#include "services/music.hpp"

namespace services {

void Music::adopt(eng::Obj candidate) {
  if (player_ && player_ != candidate) {
    candidate.remove();
    return;
  }
  player_ = candidate;
  player_.keep_across_loads();
}

}  // namespace services
