#include "scenes/title/title.hpp"

#include "scenes/level_select/level_select.hpp"
#include "state/game_state.hpp"

Title::Title() { method("costumechange", [this] { costumechange(); }); }

void Title::declare_fields(Fields& f) {
  for (auto [name, field] : {std::pair{"EDress", &EDress}, {"EHair", &EHair}, {"EBHair", &EBHair},
                             {"EChain", &EChain}, {"EStud", &EStud}, {"ADress", &ADress}, {"AHair", &AHair},
                             {"ABHair", &ABHair}, {"AChain", &AChain}, {"AStud", &AStud}})
    f.objects[name] = field;
  f.templates["btn_fx"] = &btn_fx;
}

void Title::scene_start() {
  LevelSelect::levels = 1;
  find_curtain();
  if (PrincessGameManager::Reloadgame) {
    start(transout());
  } else {
    Can_Exit = true;
    canclick = true;
  }
  playbtn = find("PlayBtn");
  find_quit_dialog();
  Anna = find("Anna_doll");
  Elsa = find("Elsa_doll");
  Top_UI = find("Top UI");
  UI = find("UI");
  title = find("Title");
  music = find("MusicBtn");
  find_effect_player();
  engine->log(std::string("MusicMute ") + (PrincessGameManager::MusicMute ? "True" : "False"));
  music_icon_at_start();
  count = 1;
  const float b = half_width();
  elsa_x = (-100 - b * 0.5f) / 100;
  anna_x = (b * 0.5f + 100) / 100;
  start(DollINOUT());
}

void Title::layout() {
  const float a = aspect();
  const float b = 720 * a * 0.5f;
  elsa_x = (-100 - b * 0.5f) / 100;
  anna_x = (b * 0.5f + 100) / 100;
  Top_UI.set_position({(b - 40 * a) / 100, Top_UI.position().y, 0});
  Anna.set_position({anna_x, Anna.position().y, 0});
  Elsa.set_position({elsa_x, Elsa.position().y, 0});
  if (a > 1.6f) {
    title.set_local_scale({1, 1, 0});
  } else {
    const float s = a / 1.7f;
    title.set_local_scale({s, s, 0});
    UI.set_local_scale({s, s, 0});
  }
}

void Title::update() {
  layout();
  back_key();
  if (!pointer_pressed()) return;
  if (canclick) {
    eng::Obj hit = camera_ray_hit();
    if (!hit) return;
    const std::string name = accept_tap(hit);
    if (name == "PlayBtn") {
      clone_fx(btn_fx, clickobject.position());
      start(NextLevel());
    }
    if (name == "MusicBtn") music_tap();
    if (name == "MGBtn") open_play_store();
    if (name == "fbBtn") open_facebook();
  } else if (ADD_click) {
    quit_dialog_tap(accept_dialog_tap());
  }
}

eng::Sequence Title::NextLevel() {
  Can_Exit = false;
  canclick = false;
  co_await wait(0.8);
  play_curtain("Trans_in");
  co_await wait(5);
  engine->load_scene("Levelselect");
}

eng::Sequence Title::DollINOUT() {
  Anna.play_anim("Dress_1", -1);
  Elsa.play_anim("Dress_2", -1);
  co_await wait(0.5);
}

eng::Sequence Title::transout() { return opening(true, 2.5, true); }

void Title::costumechange() {
  auto put = [this](eng::Obj part, const char* path) { part.set_sprite(load_sprite(path)); };
  switch (count) {
    case 1:
      EStud.set_active(true);
      EChain.set_active(true);
      put(EDress, "Sprites/Elsa/EDress1");
      put(EHair, "Sprites/Elsa/EHair1");
      put(EBHair, "Sprites/Elsa/EBHair1");
      put(EStud, "Sprites/Elsa/EStud2");
      put(EChain, "Sprites/Elsa/EChain1");
      AStud.set_active(true);
      AChain.set_active(true);
      put(ADress, "Sprites/Anna/ADress1");
      put(AHair, "Sprites/Anna/AHair1");
      put(ABHair, "Sprites/Anna/ABHair1");
      put(AStud, "Sprites/Anna/AStud1");
      put(AChain, "Sprites/Anna/AChain1");
      count = 2;
      break;
    case 2:
      put(EDress, "Sprites/Elsa/EDress4");
      put(EHair, "Sprites/Elsa/EHair4");
      put(EBHair, "Sprites/Elsa/EBHair4");
      put(EStud, "Sprites/Elsa/EStud4");
      put(EChain, "Sprites/Elsa/EChain4");
      put(ADress, "Sprites/Anna/ADress4");
      put(AHair, "Sprites/Anna/AHair4");
      put(ABHair, "Sprites/Anna/ABHair4");
      put(AStud, "Sprites/Anna/AStud4");
      put(AChain, "Sprites/Anna/AChain4");
      count = 3;
      break;
    case 3:
      put(EDress, "Sprites/Elsa/EDeDress");
      put(EHair, "Sprites/Elsa/EDeHair");
      put(EBHair, "Sprites/Elsa/EDeBHair");
      EStud.set_active(false);
      EChain.set_active(false);
      put(ADress, "Sprites/Anna/ADeDress");
      put(AHair, "Sprites/Anna/ADeHair");
      put(ABHair, "Sprites/Anna/ADeBHair");
      AStud.set_active(false);
      AChain.set_active(false);
      count = 1;
      break;
    default:
      ++count;
      break;
  }
}
