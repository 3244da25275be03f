#pragma once
// Shared steps of the tests of what all scenes share.

#include <string>

#include "harness/harness.hpp"
#include "harness/timings.hpp"
#include "kit/scene_kit.hpp"

namespace kittest {

inline kit::SceneKit& kit(test::Harness& h) { return *static_cast<kit::SceneKit*>(h.inspect().script()); }

// Loads a scene the way a scene's own sequence does, and runs its first frame.
inline void enter(test::Harness& h, const std::string& scene) {
  h.engine().load_scene(scene);
  h.frames(1);
}

}  // namespace kittest
