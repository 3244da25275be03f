#include "scenes/dress_up/dress_up_level.hpp"

#include "state/game_state.hpp"

namespace dress_up {

DressUpLevel::DressUpLevel(const Doll& doll) : RewardedLevel(false), doll_(doll) {}

void DressUpLevel::declare_fields(Fields& f) {
  for (auto [name, field] : {std::pair{"bubble", &bubble}, {"D_lock", &D_lock}, {"H_lock", &H_lock},
                             {"A_lock", &A_lock}})
    f.objects[name] = field;
  for (auto [name, field] : {std::pair{"Dress_fx", &Dress_fx}, {"Hair_fx", &Hair_fx}, {"Nex_fx", &Nex_fx},
                             {"Earing_fx", &Earing_fx}, {"Finish_fx", &Finish_fx}, {"btn_fx", &btn_fx}})
    f.templates[name] = field;
}

std::vector<kit::LockGroup> DressUpLevel::lock_groups() {
  return {{"dress", doll_.dress_unlocked, &D_lock},
          {"hair", doll_.hair_unlocked, &H_lock},
          {"acc", doll_.acc_unlocked, &A_lock}};
}

eng::Sequence DressUpLevel::transout() { return opening(false, 2.5, false); }
eng::Sequence DressUpLevel::trans_out() { return opening(true, 2.0, false); }

void DressUpLevel::scene_start() {
  canclick = false;
  ADD_click = false;
  find_curtain();
  start((this->*doll_.opening)());
  find_unlock_panels();
  find_quit_dialog();
  Level_Done = false;

  Donebtn = find("DoneBtn");
  MG_btn = find("MGBtn");
  Done_bg = find("Done_bg");
  Active_FX = find("active");
  Donebtn.set_active(false);

  Princess = find(doll_.name);
  Dress = Princess.child(1);
  Hair = Princess.child(2);
  BHair = Princess.child(3);
  Stud = Princess.child(4);
  Chain = Princess.child(5);

  // Everything a shelf tap can put on decodes in the background while the curtain opens.
  const std::string dresses = doll_.dress.path;
  engine->prefetch_sprites({dresses.substr(0, dresses.rfind('/') + 1), "Sprites/UI/Shelf0", "Sprites/UI/Shelf1"});

  cub_ui = find("ShelfItems");
  for (int i = 0; i < 6; ++i) shelfitems[i] = cub_ui.child(i);
  show_shelf(0);
  Top_UI = find("Top UI");
  shelf = cub_ui.child(6);
  shelf.set_active(true);

  music = find("MusicBtn");
  const eng::Obj ui = find("UI");
  nextbtn = ui.child(0);
  prevbtn = ui.child(1);
  if (doll_.has_selection_button) Selectionbtn = ui.child(2);

  // The doll starts in the scene's look; the game state's choices are not put back on.
  Chain.set_active(false);
  Stud.set_active(false);

  find_effect_player();
  if (*doll_.effect_player_clip) AS.set_clip(load_clip(doll_.effect_player_clip));
  nextcnt = 1;
  count = 1;
  music_icon_at_start();
  lock_step();
  layout();
}

void DressUpLevel::layout() {
  const float a = aspect();
  const float half = a * 720 * 0.5f;
  auto put_x = [](eng::Obj o, float x) { o.set_position({x, o.position().y, 0}); };

  const float right = (half - 20 * a) / 100;
  put_x(cub_ui, right);
  put_x(Top_UI, right);
  // Decided before the aspect rule below switches the button.
  if (MG_btn.active()) put_x(MG_btn, (half - 40 * a) / -100);

  if (a > 1.6f) {
    put_x(Princess, (100 - 0.5f * half) / 100);
    Princess.set_local_scale({1, 1, 0});
    cub_ui.set_local_scale({1, 1, 0});
    MG_btn.set_active(true);
  } else {
    const float s = a / 1.7f;
    Princess.set_local_scale({s, s, 0});
    put_x(Princess, (-0.5f * half) / 100);
    MG_btn.set_active(false);
    const float k = a > 1.38f ? a / 1.6f : a / 1.4f;
    cub_ui.set_local_scale({k, k, 0});
  }
}

void DressUpLevel::update() {
  reward_step();
  back_key();
  if (!pointer_pressed()) return;
  if (canclick) tap();
  else if (ADD_click) dialog_tap();
}

void DressUpLevel::tap() {
  const eng::Obj hit = point_hit();
  if (!hit) return;
  hitname = accept_tap(hit);

  if (hitname == "Next") {
    page(+1);
  } else if (hitname == "Prev") {
    page(-1);
    if (doll_.logs_page_after_prev) engine->log(std::to_string(nextcnt));
  } else if (hitname == "HairBtn") {
    category("Sprites/UI/Shelf1", 3, 3, false);
    if (doll_.logs_shelf_after_hair) engine->log(sprite->name);
  } else if (hitname == "ChainBtn") {
    category("Sprites/UI/Shelf1", 2, 4, false);
  } else if (hitname == "DressBtn") {
    category("Sprites/UI/Shelf0", 1, 0, true);
    nextcnt = 1;
  } else if (hitname == "StudBtn") {
    category("Sprites/UI/Shelf1", 4, 5, false);
  } else if (hitname == "MusicBtn") {
    music_tap();
  } else if (hitname == "DoneBtn") {
    clone_fx(btn_fx, clickobject.position());
    start(done());
  } else if (hitname == "fbBtn") {
    open_facebook();
  } else if (hitname == "MGBtn") {
    open_play_store();
  } else if (hitname.size() >= 3) {
    const std::string prefix = hitname.substr(0, 3);
    if (prefix == doll_.dress.prefix) swap_rule(doll_.dress, Dress, {}, Dress_fx);
    else if (prefix == doll_.hair.prefix) swap_rule(doll_.hair, Hair, BHair, Hair_fx);
    else if (prefix == doll_.chain.prefix) toggle_rule(doll_.chain, Chain, Nex_fx, true);
    // No earring tap switches the Done button on.
    else if (prefix == doll_.stud.prefix) toggle_rule(doll_.stud, Stud, Earing_fx, false);
  }
}

// ---- the shelf -----------------------------------------------------------------------------------------------

void DressUpLevel::show_shelf(int child) {
  for (int i = 0; i < 6; ++i) shelfitems[i].set_active(i == child);
}

// The three dress pages go round in both directions; the other shelves keep their state.
void DressUpLevel::page(int step) {
  nextcnt = (nextcnt - 1 + step + 3) % 3 + 1;
  for (int i = 0; i < 3; ++i) shelfitems[i].set_active(i == nextcnt - 1);
}

void DressUpLevel::category(const char* shelf_path, int count_value, int child, bool paging) {
  Active_FX.set_position(clickobject.position());
  sprite = load_sprite(shelf_path);
  shelf.set_sprite(sprite);
  count = count_value;
  show_shelf(child);
  nextbtn.set_active(paging);
  prevbtn.set_active(paging);
}

// ---- dressing ------------------------------------------------------------------------------------------------

namespace {
// The worn item is told by the last character of the part's sprite name; default sprites end in a letter.
bool wears(const eng::Sprite* worn, const std::string& choice) {
  return worn && !worn->name.empty() && worn->name.back() == choice.back();
}
}  // namespace

// Dress and hair: a second tap on the worn item brings the default look back, without an effect.
void DressUpLevel::swap_rule(const Wardrobe& w, eng::Obj part, eng::Obj back, const eng::ObjectDef* fx) {
  substr = hitname.substr(hitname.size() - 1);
  spritechk = part.sprite();
  const bool taking_off = wears(spritechk, substr);
  if (taking_off) {
    sprite = load_sprite(w.default_path);
    part.set_sprite(sprite);
    if (w.back_path) {
      ssprite = load_sprite(w.back_default);
      back.set_sprite(ssprite);
    }
    *w.choice = "0";
  } else {
    clone_fx(fx, Princess.position());
    sprite = load_sprite(w.path + substr);
    part.set_sprite(sprite);
    if (w.back_path) {
      ssprite = load_sprite(w.back_path + substr);
      back.set_sprite(ssprite);
    }
    *w.choice = substr;
  }
  if (!taking_off || doll_.take_off_shows_done) Donebtn.set_active(true);
}

// Necklace and earrings: the effect plays on every tap; the worn item is taken off by hiding the part.
void DressUpLevel::toggle_rule(const Wardrobe& w, eng::Obj part, const eng::ObjectDef* fx, bool shows_done) {
  substr = hitname.substr(hitname.size() - 1);
  spritechk = part.sprite();
  const bool worn = part.active() && wears(spritechk, substr);
  clone_fx(fx, Princess.position());
  sprite = load_sprite(w.path + substr);
  part.set_sprite(sprite);
  *w.choice = substr;
  if (worn) {
    part.set_active(false);
    *w.choice = "0";
  } else {
    part.set_active(true);
  }
  if (shows_done) Donebtn.set_active(true);
}

}  // namespace dress_up
