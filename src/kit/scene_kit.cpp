#include "kit/scene_kit.hpp"

#include "services/music.hpp"
#include "state/game_state.hpp"

namespace kit {

float SceneKit::aspect() const {
  const plat::Size s = engine->screen_size();
  return static_cast<float>(s.w) / static_cast<float>(s.h);
}

eng::Obj SceneKit::point_hit() const {
  const eng::Input& in = engine->input();
  const eng::Vec3 p = engine->screen_to_world(in.pointer_x, in.pointer_y);
  return engine->world().point_test(p.x, p.y);
}

eng::Obj SceneKit::camera_ray_hit() const {
  const eng::Input& in = engine->input();
  const eng::Engine::Ray ray = engine->screen_ray(in.pointer_x, in.pointer_y);
  // The camera looks straight along z: the ray's 2D direction is zero, so this is a point test at its origin.
  return engine->world().point_test(ray.origin.x, ray.origin.y);
}

std::string SceneKit::accept_tap(eng::Obj hit) {
  const std::string name = hit.name();
  clickobject = find(name);
  start(click());
  return name;
}

std::string SceneKit::accept_dialog_tap() {
  eng::Obj hit = point_hit();
  if (!hit) return {};
  clickobject = find(hit.name());
  return clickobject.name();
}

void SceneKit::find_effect_player() {
  Player = find("Audio Source");
  AS = Player;
}

void SceneKit::find_quit_dialog() {
  Quit = find("Quit");
  AD_bg = find("AD-bg");
}

eng::Sequence SceneKit::click() {
  clip = load_clip("Audio/click");
  AS.play_once(clip);
  // The pop sets absolute scales and always finishes on the object it started on.
  const eng::Obj target = clickobject;
  target.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.1f});
  co_await wait(0.1);
  target.scale_to({.scale = {1, 1, 1}, .time = 0.1f});
}

void SceneKit::music_icon_at_start() {
  sprite = load_sprite(PrincessGameManager::MusicMute ? "Sprites/UI/Mute" : "Sprites/UI/Music");
  music.set_sprite(sprite);
}

void SceneKit::music_tap() {
  if (Music::Instance) Music::Instance->ToggleMute();
  const bool old = PrincessGameManager::MusicMute;
  sprite = load_sprite(old ? "Sprites/UI/Music" : "Sprites/UI/Mute");
  music.set_sprite(sprite);
  PrincessGameManager::MusicMute = !old;
}

void SceneKit::open_facebook() { engine->open_url(PrincessGameManager::facebook); }
void SceneKit::open_play_store() { engine->open_url(PrincessGameManager::play_store); }

void SceneKit::clone_fx(const eng::ObjectDef* templ, eng::Vec3 at, eng::Vec3 rotation) {
  engine->clone(templ, at, rotation);
}

void SceneKit::play_unless_muted(const char* clip_path) {
  if (!PrincessGameManager::MusicMute) AS.play_once(load_clip(clip_path));
}

eng::Sequence SceneKit::opening(bool play_trans_out, double wait_seconds, bool clear_reloadgame) {
  if (clear_reloadgame) PrincessGameManager::Reloadgame = false;
  if (play_trans_out) play_curtain("Trans_out");
  co_await wait(wait_seconds);
  canclick = true;
  Can_Exit = true;
}

// ---- quit dialog -------------------------------------------------------------------------------------------

void SceneKit::back_key() {
  if (!engine->input().back_held || !Can_Exit) return;
  if (Quit_in == 1) start(Quit_close(0));
  else if (Quit_in == 0) start(Quit_show());
}

eng::Sequence SceneKit::Quit_show() {
  Quit_in = 2;
  canclick = false;
  ADD_click = true;
  AD_bg.set_position({0, 0, 0});
  co_await wait(0.2);
  play_unless_muted("Audio/PopupArrive");
  Quit.move_to({.y = 0.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  co_await wait(0.5);
  AD_bg.set_position({0, 0, 0});
  Quit_in = 1;
}

eng::Sequence SceneKit::Quit_close(float delay) {
  Quit_in = 2;
  ADD_click = false;
  co_await wait(delay);
  play_unless_muted("Audio/PopupArrive");
  Quit.move_to({.y = 12.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  co_await wait(0.5);
  AD_bg.set_position({0, 12, 0});
  co_await wait(0.2);
  canclick = true;
  Quit_in = 0;
}

bool SceneKit::quit_dialog_tap(const std::string& name) {
  if (name == "no_quit") {
    start(click());
    start(Quit_close(0.5f));
    return true;
  }
  if (name == "yes_quit") {
    start(click());
    engine->quit();
    return true;
  }
  return false;
}

}  // namespace kit
