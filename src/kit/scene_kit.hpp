#pragma once
// What every scene script shares: the gating flags, the two hit tests, the click pop, link buttons, effects,
// the music button, the quit dialog behind Back, and the curtain openings. Written once for all five scenes.

#include <string>

#include "engine/engine.hpp"
#include "engine/script.hpp"

namespace kit {

class SceneKit : public eng::SceneScript {
 public:
  // Gating flags: normal taps, dialog-layer taps, the Back key.
  bool canclick = false;
  bool ADD_click = false;
  bool Can_Exit = false;
  int Quit_in = 0;  // quit dialog: 0 closed, 2 opening or closing, 1 open

  eng::Obj clickobject;
  eng::Obj Player;  // "Audio Source"
  eng::Obj AS;      // its sound player: every effect sound of the scene is a one-shot on it
  const eng::Clip* clip = nullptr;
  eng::Obj music;   // "MusicBtn"
  const eng::Sprite* sprite = nullptr;  // last icon given to the music button
  eng::Obj Trans;   // the curtain
  eng::Obj Quit;    // the quit dialog
  eng::Obj AD_bg;   // the dimming background of the dialog layer

  eng::Sequence click();
  eng::Sequence Quit_show();
  eng::Sequence Quit_close(float delay);

 protected:
  eng::Obj find(const std::string& name) { return engine->find(name); }
  const eng::Sprite* load_sprite(const std::string& path) { return engine->load_sprite(path); }
  const eng::Clip* load_clip(const std::string& path) { return engine->load_clip(path); }

  // Screen aspect in single precision, and half the screen width in reference pixels (720 high).
  float aspect() const;
  float half_width() const { return 720.0f * aspect() * 0.5f; }

  bool pointer_pressed() const { return engine->input().pointer_pressed; }
  // The point test at the pointer (dialog taps; normal taps of the levels and the level select).
  eng::Obj point_hit() const;
  // The camera's ray through the pointer, cast in 2D (the title's normal taps); the same as the point test.
  eng::Obj camera_ray_hit() const;
  // A normal tap that hit something: the scene object found by the hit name becomes clickobject and pops.
  // Returns the hit name.
  std::string accept_tap(eng::Obj hit);
  // A dialog tap: clickobject is found by the hit name; returns its name ("" when nothing is hit).
  std::string accept_dialog_tap();

  void find_effect_player();  // Player and AS
  void find_quit_dialog();    // Quit and AD_bg
  void find_curtain() { Trans = find("Trans"); }

  // The Back key, every frame after the layout or the reward step.
  void back_key();
  // "no_quit" and "yes_quit"; true when the name was one of them.
  bool quit_dialog_tap(const std::string& name);

  // The music button: its icon at scene start, and a tap on it.
  void music_icon_at_start();
  void music_tap();

  void open_facebook();
  void open_play_store();

  // Clones an effect template and forgets the clone (it removes itself).
  void clone_fx(const eng::ObjectDef* templ, eng::Vec3 at, eng::Vec3 rotation = {});
  void play_curtain(const char* animation) { Trans.play_anim(animation, 1); }
  // A one-shot that the mute flag silences (dialogs, the finish).
  void play_unless_muted(const char* clip_path);

  // The opening of a scene: optionally the curtain's "Trans_out", a fixed wait, then taps and the Back key.
  eng::Sequence opening(bool play_trans_out, double wait_seconds, bool clear_reloadgame);
};

}  // namespace kit
