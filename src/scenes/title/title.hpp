#pragma once
// The title screen: the dolls dance while their costumes change; the play button leads to the level select.

#include "kit/dolls.hpp"
#include "kit/scene_kit.hpp"

namespace title {

class Title final : public kit::SceneKit {
 public:
  explicit Title(kit::GameContext& game) : SceneKit(game) {}
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override { handle_input(); }
  // What this script needs of its scene file.
  static kit::SceneNeeds needs();

 private:
  static std::span<const kit::Lookup<Title>> lookups();

  void layout() override;
  void on_tap(eng::Obj hit) override;
  eng::Sequence next_level();
  // Called by the dance animation at each costume change.
  void change_costumes();

  // The parts the costume show changes, bound by the scene's fields.
  kit::DollParts elsa_, anna_;
  eng::Obj elsa_doll_, anna_doll_, top_ui_, title_, ui_, play_button_;
  int costume_step_ = 1;  // the look the next change puts on, 1 to 3
  const eng::ObjectDef* button_fx_ = nullptr;
};

}  // namespace title
