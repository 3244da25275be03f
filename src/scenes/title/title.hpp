#pragma once
// The title screen: the dolls dance while their costumes change; the play button leads to the level select.

#include "kit/scene_kit.hpp"

namespace title {

class Title final : public kit::SceneKit {
 public:
  explicit Title(kit::GameContext& game);
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override { handle_input(); }
  // What this script needs of its scene file.
  static kit::SceneNeeds needs();

 private:
  static std::span<const kit::Lookup<Title>> lookups();
  // The scene's fields: the doll parts the costume show changes.
  static std::span<const std::pair<const char*, eng::Obj Title::*>> part_fields();

  // One doll's parts, bound by the scene's fields: dress, front hair, back hair, earrings, necklace.
  struct DollParts {
    eng::Obj dress, hair, back_hair, earrings, necklace;
  };

  void layout() override;
  void on_tap(const std::string& name) override;
  eng::Sequence next_level();
  // Called by the dance animation at each costume change.
  void change_costumes();

  eng::Obj elsa_dress_, elsa_hair_, elsa_back_hair_, elsa_earrings_, elsa_necklace_;
  eng::Obj anna_dress_, anna_hair_, anna_back_hair_, anna_earrings_, anna_necklace_;
  eng::Obj elsa_doll_, anna_doll_, top_ui_, title_, ui_;
  int costume_step_ = 1;  // the look the next change puts on, 1 to 3
  const eng::ObjectDef* button_fx_ = nullptr;
};

}  // namespace title
