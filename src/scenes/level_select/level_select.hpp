#pragma once
// The level select: three level buttons; the open level's button is unlocked 3 s after the screen starts and
// enters that level behind the curtain, after the interstitial.

#include <array>
#include <memory>

#include "kit/scene_kit.hpp"

namespace level_select {

class LevelSelect final : public kit::SceneKit {
 public:
  explicit LevelSelect(kit::GameContext& game) : SceneKit(game) {}
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override { handle_input(); }
  // What this script needs of its scene file.
  static kit::SceneNeeds needs();

 private:
  static std::span<const kit::Lookup<LevelSelect>> lookups();
  void layout() override;
  void on_tap(eng::Obj hit) override;
  void request_interstitial();
  eng::Sequence unlock_open_level();
  eng::Sequence enter_level(state::Level level);
  eng::Sequence close_curtain_next_frame();
  // "Not yet": a locked button (and the lock on it) shakes from side to side and comes to rest where it was.
  eng::Sequence shake(state::Level level);

  std::array<eng::Obj, state::kLevels.size()> level_buttons_;  // by level
  eng::Obj button(state::Level level) const { return level_buttons_[state::index(level)]; }
  std::array<bool, state::kLevels.size()> shaking_{};
  eng::Obj pad_;         // "levelselectpad"
  eng::Obj top_ui_;
  const eng::ObjectDef* unlock_fx_ = nullptr;
  std::unique_ptr<ads::Interstitial> interstitial_;
};

}  // namespace level_select
