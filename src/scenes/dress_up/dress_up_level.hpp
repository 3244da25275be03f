#pragma once
// The two dress-up levels: a doll beside a shelf of dresses, hair styles, necklaces and earrings. Tapping an item
// puts it on the doll (or takes it off again) and writes the choice into the game state; the Done button starts the
// finish show and returns to the level select. One script for both dolls, driven by a Doll table.

#include <array>
#include <string>
#include <vector>

#include "kit/unlock_panel.hpp"

namespace dress_up {

class DressUpLevel;

// One category of shelf items: the item prefix, the sprites it puts on, and where the choice goes.
struct Wardrobe {
  const char* prefix;        // "CED": items are named prefix + anything + their choice
  const char* path;          // + choice
  const char* default_path;  // what taking it off shows; nullptr: taking it off hides the part
  const char* back_path;     // hair only: the back hair follows the front
  const char* back_default;
  std::string* choice;       // game-state outfit choice
};

// Everything in which Elsa's level and Anna's differ.
struct Doll {
  const char* name;  // the doll's scene object
  Wardrobe dress, hair, chain, stud;
  bool* dress_unlocked;
  bool* hair_unlocked;
  bool* acc_unlocked;
  eng::Sequence (DressUpLevel::*opening)();
  int levels_after;  // what the level select offers once the doll is dressed
  bool* complete;
  // Whether taking a dress or hair off switches the Done button on, as putting it on does.
  bool take_off_shows_done;
  bool logs_page_after_prev;
  bool logs_shelf_after_hair;
  // A clip parked on the effect player at scene start ("" for none); nothing plays it.
  const char* effect_player_clip;
  bool has_selection_button;
};

extern const Doll kElsa;
extern const Doll kAnna;

class DressUpLevel final : public kit::RewardedLevel {
 public:
  std::string hitname;
  std::string substr;  // choice of the item tapped last
  std::array<eng::Obj, 6> shelfitems;  // dress pages 1-3, hair, necklaces, earrings
  eng::Obj Donebtn;
  eng::Obj nextbtn, prevbtn;
  eng::Obj shelf;  // the shelf picture
  eng::Obj Selectionbtn;
  eng::Obj Princess;  // the doll: "Elsa" or "Anna"
  eng::Obj Done_bg;
  // The doll's parts: EDress, EHair, EBHair, EChain, EStud for Elsa; ADress, AHair, ... for Anna.
  eng::Obj Dress, Hair, BHair, Chain, Stud;
  eng::Obj cub_ui;  // the shelf group
  eng::Obj MG_btn;
  eng::Obj Top_UI;
  eng::Obj bubble;
  eng::Obj Active_FX;  // marker on the chosen category button
  eng::Obj D_lock, H_lock, A_lock;
  const eng::ObjectDef* Dress_fx = nullptr;
  const eng::ObjectDef* Nex_fx = nullptr;
  const eng::ObjectDef* Hair_fx = nullptr;
  const eng::ObjectDef* Earing_fx = nullptr;
  const eng::ObjectDef* Finish_fx = nullptr;
  const eng::ObjectDef* btn_fx = nullptr;
  const eng::Sprite* ssprite = nullptr;    // back-hair sprite loaded last
  const eng::Sprite* spritechk = nullptr;  // a part's sprite before the tap, for the take-off test
  int nextcnt = 0;  // dress page shown, 1 to 3
  int count = 0;    // category shown: 1 dresses, 2 necklaces, 3 hair, 4 earrings
  bool Level_Done = false;

  explicit DressUpLevel(const Doll& doll);
  void declare_fields(Fields& f) override;
  void scene_start() override;
  void update() override;

  eng::Sequence transout();   // Elsa: the curtain opens by itself
  eng::Sequence trans_out();  // Anna: the script opens it
  eng::Sequence done();


 protected:
  std::vector<kit::LockGroup> lock_groups() override;

 private:
  void layout();
  void tap();
  void page(int step);
  void category(const char* shelf_path, int count_value, int child, bool paging);
  void show_shelf(int child);
  void swap_rule(const Wardrobe& w, eng::Obj part, eng::Obj back, const eng::ObjectDef* fx);
  void toggle_rule(const Wardrobe& w, eng::Obj part, const eng::ObjectDef* fx, bool shows_done);

  const Doll& doll_;
};

}  // namespace dress_up
