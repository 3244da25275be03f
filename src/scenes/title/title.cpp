#include "scenes/title/title.hpp"

#include <span>

#include "scenes/level_select/level_select.hpp"
#include "state/game_state.hpp"

namespace {

// One look of a doll for the costume show: dress, front hair, back hair, earrings, necklace.
struct Look {
  const char* dress;
  const char* hair;
  const char* back_hair;
  const char* studs;  // nullptr: earrings and necklace hidden
  const char* chain;
};

constexpr Look kElsaLooks[] = {
    {"Sprites/Elsa/EDress1", "Sprites/Elsa/EHair1", "Sprites/Elsa/EBHair1", "Sprites/Elsa/EStud2", "Sprites/Elsa/EChain1"},
    {"Sprites/Elsa/EDress4", "Sprites/Elsa/EHair4", "Sprites/Elsa/EBHair4", "Sprites/Elsa/EStud4", "Sprites/Elsa/EChain4"},
    {"Sprites/Elsa/EDeDress", "Sprites/Elsa/EDeHair", "Sprites/Elsa/EDeBHair", nullptr, nullptr},
};
constexpr Look kAnnaLooks[] = {
    {"Sprites/Anna/ADress1", "Sprites/Anna/AHair1", "Sprites/Anna/ABHair1", "Sprites/Anna/AStud1", "Sprites/Anna/AChain1"},
    {"Sprites/Anna/ADress4", "Sprites/Anna/AHair4", "Sprites/Anna/ABHair4", "Sprites/Anna/AStud4", "Sprites/Anna/AChain4"},
    {"Sprites/Anna/ADeDress", "Sprites/Anna/ADeHair", "Sprites/Anna/ADeBHair", nullptr, nullptr},
};

std::vector<std::string> look_sprites() {
  std::vector<std::string> paths;
  for (const auto& looks : {std::span(kElsaLooks), std::span(kAnnaLooks)})
    for (const Look& look : looks)
      for (const char* path : {look.dress, look.hair, look.back_hair, look.studs, look.chain})
        if (path) paths.emplace_back(path);
  return paths;
}

}  // namespace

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
  // The costume show's looks decode in the background before their first change.
  engine->prefetch_sprites(look_sprites());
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
  engine->prefetch_scene("Levelselect");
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
  if (count < 1 || count > 3) {
    ++count;
    return;
  }
  struct Doll {
    eng::Obj dress, hair, back_hair, studs, chain;
    const Look& look;
  };
  for (const Doll& d : {Doll{EDress, EHair, EBHair, EStud, EChain, kElsaLooks[count - 1]},
                        Doll{ADress, AHair, ABHair, AStud, AChain, kAnnaLooks[count - 1]}}) {
    // The first look switches earrings and necklace on; the default look hides them again.
    if (count == 1) {
      d.studs.set_active(true);
      d.chain.set_active(true);
    }
    d.dress.set_sprite(load_sprite(d.look.dress));
    d.hair.set_sprite(load_sprite(d.look.hair));
    d.back_hair.set_sprite(load_sprite(d.look.back_hair));
    if (d.look.studs) {
      d.studs.set_sprite(load_sprite(d.look.studs));
      d.chain.set_sprite(load_sprite(d.look.chain));
    } else {
      d.studs.set_active(false);
      d.chain.set_active(false);
    }
  }
  count = count == 3 ? 1 : count + 1;
}
