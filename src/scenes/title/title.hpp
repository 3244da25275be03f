#pragma once
// The title screen: the dolls dance while their costumes change; the play button leads to the level select.

#include "kit/scene_kit.hpp"

class Title final : public kit::SceneKit {
 public:
  eng::Obj playbtn, Anna, Elsa;
  eng::Obj EDress, EHair, EBHair, EChain, EStud;
  eng::Obj ADress, AHair, ABHair, AChain, AStud;
  eng::Obj Top_UI, title, UI;
  int count = 0;  // costume step of the show: 1, 2 or 3
  float elsa_x = 0, anna_x = 0;
  const eng::ObjectDef* btn_fx = nullptr;

  Title();
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override;

  eng::Sequence NextLevel();
  eng::Sequence DollINOUT();
  eng::Sequence transout();
  // Called by the dance animation at each costume change.
  void costumechange();

 private:
  void layout();
};
