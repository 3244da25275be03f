#pragma once
// The snowman level: two item panels put hats, bows, arms, scarves and buttons on the snowman; the finish button
// starts the showcase, where both princesses slide in wearing the outfits chosen in the dress-up levels. The
// showcase saves the screen as a picture and starts a new game from the title.

#include <array>
#include <string>
#include <vector>

#include "kit/unlock_panel.hpp"

class Level3 final : public kit::RewardedLevel {
 public:
  std::string hitname;
  std::string substr;  // suffix of the item being put on or taken off
  std::array<eng::Obj, 5> panelitems_R, panelitems_L;  // pages: hats, bows, hands, scarves, buttons
  eng::Obj Donebtn;
  eng::Obj HatBtn, HandBtn, BowBtn, BtnBtn, ScarfBtn;
  eng::Obj panel_R, panel_L;
  eng::Obj MG_btn;
  eng::Obj CatBtns;
  eng::Obj Top_UI, Right_UI, Left_UI;
  // Decoration slots on the snowman.
  eng::Obj Hat, Hand, Bow, Btn, Scarf;
  eng::Obj panel1, panel2;  // the panels' backdrops
  eng::Obj Anna, Elsa;
  eng::Obj SnowMan_;
  const eng::Sprite* spritechk = nullptr;  // the slot's sprite before the tap
  bool Level_Done = false;
  eng::Obj EDress, EStud, EChain, EHair, EBHair;
  eng::Obj download, replay;
  eng::Obj ADress, AStud, AChain, AHair, ABHair;
  float elsa_x = 0, anna_x = 0;  // where the dolls stand in the showcase
  const eng::ObjectDef* Snow_decor_FX = nullptr;
  const eng::ObjectDef* btn_fx = nullptr;
  eng::Obj S_lock, H_lock;

  Level3() : RewardedLevel(true) {}
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override;

  eng::Sequence trans_in();
  eng::Sequence DollIN();
  eng::Sequence ReplayState();
  eng::Sequence ShareScreenshot();

 protected:
  std::vector<kit::LockGroup> lock_groups() override;

 private:
  void dress_dolls();
  void layout();
  void show_page(int page);
  void item_tap(const std::string& prefix);
  void save_picture();
};
