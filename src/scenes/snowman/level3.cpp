/*
 * Runs a scene in which taps decorate a snowman beside two dolls dressed from earlier choices.
 * scene_start looks up the objects, hides what comes later, dresses the dolls from
 * PrincessGameManager's strings and fits the layout. From then on update turns an accepted press
 * into a hit name, which picks a shelf page, a button action or, through item_tap and its rule
 * table, a sprite swap on the snowman. The tables hold member pointers, so scene_start has to fill
 * those members before a table is used.
 */
#include "scenes/snowman/level3.hpp"

#include "state/game_state.hpp"

namespace {

// What the debug log says about an item tap (one line per tap, nothing depends on it).
enum class Diagnostic { Sprite, SpriteName, HitNameLength };

// One row per kind of decoration; item_tap uses the first row whose prefix equals the first four
// characters of the tapped object's name.
struct ItemRule {
  const char* prefix;
  eng::Obj Level3::*slot;
  const char* item_path;     // + the item's suffix
  const char* default_path;  // what a second tap on the worn item puts back
  eng::Obj Level3::*paired;  // a bow and a scarf are never worn together
  Diagnostic diagnostic;
};

const ItemRule kItemRules[] = {
    {"PHat", &Level3::Hat, "Sprites/Level3/Hat", "Sprites/Level3/DeHat", nullptr, Diagnostic::Sprite},
    {"PHan", &Level3::Hand, "Sprites/Level3/SMHand", "Sprites/Level3/DeHand", nullptr, Diagnostic::Sprite},
    {"PBow", &Level3::Bow, "Sprites/Level3/SMBow", "Sprites/Level3/DeBow", &Level3::Scarf, Diagnostic::SpriteName},
    {"PBtn", &Level3::Btn, "Sprites/Level3/SBtn", "Sprites/Level3/DEBtn", nullptr, Diagnostic::HitNameLength},
    {"PSca", &Level3::Scarf, "Sprites/Level3/SMScarf", "Sprites/Level3/DeScarf", &Level3::Bow, Diagnostic::Sprite},
};

// One doll part and the outfit choice it follows; no default sprite means the part is hidden for "0".
struct DollPart {
  eng::Obj Level3::*part;
  // A pointer, so dress_dolls reads the choice as it stands when the scene starts, not as it was
  // when the table was built.
  const std::string* choice;
  const char* default_path;
  const char* base;
};

// Hair has two rows per doll, front and back, that follow the same choice and so stay in step.
const DollPart kDollParts[] = {
    {&Level3::ADress, &PrincessGameManager::AnnaDress, "Sprites/Anna/ADeDress", "Sprites/Anna/ADress"},
    {&Level3::AHair, &PrincessGameManager::AnnaHair, "Sprites/Anna/ADeHair", "Sprites/Anna/AHair"},
    {&Level3::ABHair, &PrincessGameManager::AnnaHair, "Sprites/Anna/ADeBHair", "Sprites/Anna/ABHair"},
    {&Level3::AStud, &PrincessGameManager::AnnaStud, nullptr, "Sprites/Anna/AStud"},
    {&Level3::AChain, &PrincessGameManager::AnnaChain, nullptr, "Sprites/Anna/AChain"},
    {&Level3::EDress, &PrincessGameManager::ElsaDress, "Sprites/Elsa/EDeDress", "Sprites/Elsa/EDress"},
    {&Level3::EHair, &PrincessGameManager::ElsaHair, "Sprites/Elsa/EDeHair", "Sprites/Elsa/EHair"},
    {&Level3::EBHair, &PrincessGameManager::ElsaHair, "Sprites/Elsa/EDeBHair", "Sprites/Elsa/EBHair"},
    {&Level3::EStud, &PrincessGameManager::ElsaStud, nullptr, "Sprites/Elsa/EStud"},
    {&Level3::EChain, &PrincessGameManager::ElsaChain, nullptr, "Sprites/Elsa/EChain"},
};

// The position in this list is the page number update hands to show_page, so the order must match
// the panels' children.
const char* const kCategoryButtons[] = {"HatBtn", "BowBtn", "HandBtn", "ScarfBtn", "BtnBtn"};

}  // namespace

void Level3::declare_fields(Fields& f) {
  f.templates["Snow_decor_FX"] = &Snow_decor_FX;
  f.templates["btn_fx"] = &btn_fx;
  f.objects["S_lock"] = &S_lock;
  f.objects["H_lock"] = &H_lock;
}

std::vector<kit::LockGroup> Level3::lock_groups() {
  return {{"scarf", &PrincessGameManager::L3_Scarf1, &S_lock}, {"hat", &PrincessGameManager::L3_Hat2, &H_lock}};
}

eng::Sequence Level3::trans_in() { return opening(false, 2.0, false); }

void Level3::scene_start() {
  engine->log(eng::format_time(engine->local_time(), "yyyy/MM/dd HH:mm:ss"));
  // While this is false, update passes presses to the dialog at most, so no item or button reacts.
  canclick = false;
  find_curtain();
  start(trans_in());
  play_curtain("Trans_out");
  Level_Done = false;
  // The decorations a tap puts on decode while the curtain opens.
  engine->prefetch_sprites({"Sprites/Level3/"});

  // The snowman's parts are taken by child index, so reordering them in the scene would bind a
  // rule to the wrong part.
  SnowMan_ = find("SnowMan_");
  Hat = SnowMan_.child(1);
  Bow = SnowMan_.child(2);
  Hand = SnowMan_.child(3);
  Scarf = SnowMan_.child(4);
  Btn = SnowMan_.child(5);
  HatBtn = find("HatBtn");
  BowBtn = find("BowBtn");
  HandBtn = find("HandBtn");
  ScarfBtn = find("ScarfBtn");
  BtnBtn = find("BtnBtn");
  music = find("MusicBtn");
  download = find("DownloadBtn");
  replay = find("ReLoadBtn");
  // The scene may give the store button hidden (the screen fit depends on it), so a find of active objects
  // would miss it.
  MG_btn = engine->world().find_path("MG_btn");
  CatBtns = find("CatBtns");
  Top_UI = find("Top UI");
  Right_UI = find("Right_UI");
  Left_UI = find("Left_UI");
  // The showcase brings these two.
  download.set_active(false);
  replay.set_active(false);

  find_unlock_panels();
  find_quit_dialog();

  panel_L = find("PanelItem_L");
  panel_R = find("PanelItem_R");
  // Children 0 to 4 are the pages that show_page switches; child 5 is kept apart and stays
  // untouched by it.
  panel1 = panel_L.child(5);
  panel2 = panel_R.child(5);
  for (int i = 0; i < 5; ++i) {
    panelitems_L[i] = panel_L.child(i);
    panelitems_R[i] = panel_R.child(i);
  }
  show_page(0);

  Anna = find("Anna");
  Elsa = find("Elsa");
  Donebtn = find("DoneBtn");
  // Hidden until the first item tap, which switches it on in item_tap.
  Donebtn.set_active(false);
  Bow.set_active(false);
  find_effect_player();

  EDress = Elsa.child(1);
  EHair = Elsa.child(2);
  EBHair = Elsa.child(3);
  EStud = Elsa.child(4);
  EChain = Elsa.child(5);
  ADress = Anna.child(1);
  AHair = Anna.child(2);
  ABHair = Anna.child(3);
  AStud = Anna.child(4);
  AChain = Anna.child(5);

  music_icon_at_start();
  dress_dolls();
  layout();
  lock_step();
}

// A choice of "0" means nothing was chosen. AnnaDress "2" loads Sprites/Anna/ADress2, "0" loads
// ADeDress, and AnnaStud "0" hides the earrings because their row has no default sprite.
void Level3::dress_dolls() {
  for (const DollPart& p : kDollParts) {
    const eng::Obj part = this->*p.part;
    if (*p.choice != "0") part.set_sprite(load_sprite(p.base + *p.choice));
    else if (p.default_path) part.set_sprite(load_sprite(p.default_path));
    // Earrings and necklaces with a choice keep the shown state the scene gives them.
    else part.set_active(false);
  }
}

// Works in reference pixels for a screen 720 high, then divides by 100 for world units. At an
// aspect of 1.5, W is 540, elsa_x is -3.7 and anna_x is 3.7, and the panels and side buttons go to
// 5.1 either side of the middle.
void Level3::layout() {
  const float a = aspect();
  const float W = a * 720 * 0.5f;
  elsa_x = (-100 - W * 0.5f) / 100;
  anna_x = (W * 0.5f + 100) / 100;

  const float M = W + a * -20;
  auto put_x = [](eng::Obj o, float x) { o.set_position({x, o.position().y, 0}); };
  put_x(panel_L, M / -100);
  put_x(panel_R, M / 100);
  put_x(Top_UI, M / 100);
  put_x(Right_UI, M / 100);
  put_x(Left_UI, M / -100);

  // The download button takes the store button's place when the scene has none; decided before the aspect rule.
  download.set_local_position(MG_btn.active() ? eng::Vec3{2.448f, 0, 0} : eng::Vec3{1, 0, 0});

  // Exactly 1.6 already takes the narrow branch. At 1.5 the dolls and category buttons scale to
  // about 0.88 while the snowman stays at 1. From 1.3 to 1.6 the store button keeps the state it
  // had.
  if (a > 1.6f) {
    Anna.set_local_scale({1, 1, 0});
    Elsa.set_local_scale({1, 1, 0});
    CatBtns.set_local_scale({1, 1, 1});
    SnowMan_.set_local_scale({1, 1, 1});
    MG_btn.set_active(true);
  } else {
    const float s = a / 1.7f;
    Anna.set_local_scale({s, s, 0});
    Elsa.set_local_scale({s, s, 0});
    CatBtns.set_local_scale({s, s, 0});
    SnowMan_.set_local_scale({a / 1.5f, a / 1.5f, 0});
    if (a < 1.3f) MG_btn.set_active(false);
  }
}

// Both panels switch together, and a page outside 0 to 4 would hide all of them.
void Level3::show_page(int page) {
  for (int i = 0; i < 5; ++i) {
    panelitems_L[i].set_active(i == page);
    panelitems_R[i].set_active(i == page);
  }
}

// Rewards and the back key are handled every frame, before the early returns for a missing press
// or a press that hits nothing.
void Level3::update() {
  reward_step();
  back_key();
  if (!pointer_pressed()) return;
  if (canclick) {
    const eng::Obj hit = point_hit();
    if (!hit) return;
    hitname = accept_tap(hit);
    for (int page = 0; page < 5; ++page) {
      if (hitname == kCategoryButtons[page]) {
        show_page(page);
        break;
      }
    }
    if (hitname == "MusicBtn") music_tap();
    if (hitname == "MGBtn") open_play_store();
    if (hitname == "fbBtn") open_facebook();
    if (hitname == "ReLoadBtn") start(ReplayState());
    if (hitname == "DownloadBtn") start(ShareScreenshot());
    // Category and other buttons get here too, but a prefix such as "HatB" matches no rule, so
    // item_tap does nothing for them.
    if (hitname.size() >= 4) item_tap(hitname.substr(0, 4));
    if (hitname == "DoneBtn") {
      clone_fx(btn_fx, clickobject.position());
      Level_Done = true;
      start(DollIN());
    }
  } else if (ADD_click) {
    dialog_tap();
  }
}

// Relies on hitname still holding the tapped object's full name, as prefix is only its start.
void Level3::item_tap(const std::string& prefix) {
  for (const ItemRule& rule : kItemRules) {
    if (prefix != rule.prefix) continue;
    const eng::Obj slot = this->*rule.slot;
    // Runs before the worn check, so even a tap that takes a scarf off hides the bow.
    if (rule.paired && (this->*rule.paired).active()) (this->*rule.paired).set_active(false);
    // Only the last character is kept, so item numbers must be a single digit: "PHat3" gives "3".
    substr = hitname.substr(hitname.size() - 1);
    spritechk = slot.sprite();
    switch (rule.diagnostic) {
      case Diagnostic::Sprite: engine->log(spritechk ? spritechk->path : "no sprite"); break;
      case Diagnostic::SpriteName: engine->log(spritechk ? spritechk->name : "no sprite"); break;
      case Diagnostic::HitNameLength: engine->log(std::to_string(hitname.size())); break;
    }
    // Only last characters are compared: default sprites end in a letter, so they never match a digit suffix.
    const std::string worn = spritechk ? spritechk->name : "";
    // With a worn sprite whose name ends in 2, tapping "PHat2" brings DeHat back without an
    // effect, while "PHat3" plays the effect and loads Hat3. An empty slot has no name and takes
    // the second path.
    if (!worn.empty() && worn.back() == substr.back()) {
      sprite = load_sprite(rule.default_path);
    } else {
      clone_fx(Snow_decor_FX, SnowMan_.position());
      sprite = load_sprite(rule.item_path + substr);
    }
    slot.set_sprite(sprite);
    // A bow or scarf may have been hidden by its partner's tap, and the bow starts hidden, so a
    // new sprite alone would not show.
    if (rule.paired) slot.set_active(true);
    Donebtn.set_active(true);
    return;
  }
}
