#pragma once
// The level select: three level buttons; the open level's button is unlocked 3 s after the screen starts and
// enters that level behind the curtain, after the interstitial.

#include <memory>

#include "kit/scene_kit.hpp"

namespace level_select {

class LevelSelect final : public kit::SceneKit {
 public:
  explicit LevelSelect(kit::GameContext& game) : SceneKit(game) {}
  void declare_fields(Fields& f) override { f.templates["Unlock_fx"] = &unlock_fx_; }
  void scene_start() override;
  void update() override { handle_input(); }

 private:
  void layout() override;
  void on_tap(const std::string& name) override;
  void request_interstitial();
  eng::Sequence unlock_open_level();
  eng::Sequence enter_level(int n);
  eng::Sequence close_curtain_next_frame();

  eng::Obj buttons_[3];  // "Level1" to "Level3"
  eng::Obj pad_;         // "levelselectpad"
  eng::Obj top_ui_;
  const eng::ObjectDef* unlock_fx_ = nullptr;
  std::unique_ptr<ads::Interstitial> interstitial_;
};

}  // namespace level_select
