#pragma once
// What only the tests and the bench read of an engine: its scene and script, the costs of its last scene change
// and picture, its picture saver, the scene's picture without overlays.

#include "engine/engine.hpp"

namespace eng::testing {

class EngineView {
 public:
  explicit EngineView(Engine& engine) : engine_(engine) {}
  const std::string& scene_name() const { return engine_.scene_name_; }
  const SceneFile* scene() const { return engine_.scene_; }
  SceneScript* script() const { return engine_.script_.get(); }
  const EngineTimings& timings() const { return engine_.timings_; }
  PictureSaver& pictures() { return engine_.pictures_; }
  // The scene as the player sees it, without toasts or ad cards, at the screen's size.
  plat::ImageRgb capture_screen() { return engine_.capture_screen(); }

 private:
  Engine& engine_;
};

}  // namespace eng::testing
