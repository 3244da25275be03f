#include "scenes/level_select/level_select.hpp"

#include "state/game_state.hpp"

void LevelSelect::scene_start() {
  find_quit_dialog();
  RequestInterstitial();
  find_curtain();
  start(transout());
  Level1 = find("Level1");
  Level2 = find("Level2");
  Level3 = find("Level3");
  music = find("MusicBtn");
  level = find("levelselectpad");
  Top_UI = find("Top UI");
  find_effect_player();
  music_icon_at_start();
  engine->prefetch_sprites({"Sprites/Level Select/"});
  start(ChangeSprite());
}

void LevelSelect::layout() {
  const float a = aspect();
  Top_UI.set_position({(a * 720 * 0.5f - a * 40) / 100, Top_UI.position().y, 0});
  const float s = a > 1.6f ? 1.0f : a / 1.7f;
  level.set_local_scale({s, s, 0});
}

void LevelSelect::update() {
  layout();
  back_key();
  if (!pointer_pressed()) return;
  if (canclick) {
    eng::Obj hit = point_hit();
    if (!hit) return;
    hitname = accept_tap(hit);
    if (hitname == "Level1") {
      if (levels == 1) start(CallLevel(1));
    } else if (hitname == "Level2") {
      if (levels == 2) start(CallLevel(2));
    } else if (hitname == "Level3") {
      if (levels == 3) start(CallLevel(3));
    }
    if (hitname == "MusicBtn") music_tap();
    if (hitname == "fbBtn") open_facebook();
  } else if (ADD_click) {
    quit_dialog_tap(accept_dialog_tap());
  }
}

void LevelSelect::RequestInterstitial() {
  interstitialAd = std::make_unique<ads::Interstitial>(PrincessGameManager::interstitial_ID);
  interstitialAd->load(ads::AdRequest{});
}

void LevelSelect::Display_InterstitialAD() {
  if (interstitialAd && interstitialAd->loaded()) interstitialAd->show();
  RequestInterstitial();
}

eng::Sequence LevelSelect::transout() { return opening(false, 2.5, false); }

eng::Sequence LevelSelect::transin() {
  co_await wait(0);
  play_curtain("Trans_in");
}

eng::Sequence LevelSelect::CallLevel(int n) {
  Can_Exit = false;
  canclick = false;
  co_await wait(0.5);
  Display_InterstitialAD();
  start(transin());
  engine->prefetch_scene("Level" + std::to_string(n));
  co_await wait(5);
  engine->load_scene("Level" + std::to_string(n));
}

eng::Sequence LevelSelect::ChangeSprite() {
  co_await wait(3);
  const int n = levels;
  if (n < 1 || n > 3) co_return;
  eng::Obj button = n == 1 ? Level1 : n == 2 ? Level2 : Level3;
  const eng::Sprite*& unlocked = n == 1 ? Level1U : n == 2 ? Level2U : Level3U;
  unlocked = load_sprite("Sprites/Level Select/Level" + std::to_string(n));
  button.set_sprite(unlocked);
  // The effect takes the pad's scale so it matches the screen fit.
  eng::Obj fx = engine->clone(Unlock_fx, button.position());
  fx.set_local_scale(level.local_scale());
  clip = load_clip("Audio/unlock");
  AS.play_once(clip);
  button.add_box_collider();
  button.set_active(true);
}
