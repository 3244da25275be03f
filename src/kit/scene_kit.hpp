#pragma once
// What every scene script shares: what taps it takes, the two hit tests, the click pop, link buttons, effects,
// the music button, the quit dialog behind Back, and the curtain openings. Written once for all five scenes.

#include <deque>
#include <map>
#include <string>

#include "engine/scene_services.hpp"
#include "engine/script.hpp"
#include "kit/context.hpp"
#include "kit/quit_dialog.hpp"
#include "kit/scene_needs.hpp"
#include "kit/taps.hpp"

namespace kit {

// How a scene opens: whether its script opens the curtain, and how long before it takes taps and Back.
enum class Curtain { already_opening, opens };
struct Opening {
  Curtain curtain = Curtain::already_opening;
  double wait = 2.5;
};

// The longest a closed curtain waits for the next scene's files beyond its own time, in seconds.
constexpr double kMaxArrivalWait = 20.0;

class SceneKit : public eng::SceneScript {
 public:
  explicit SceneKit(GameContext& game)
      : game(game),
        quit_dialog({.script = *this,
                     .taps = taps,
                     .tapped = tapped,
                     .play_effect = [this](const char* clip) { play_effect(clip); },
                     .play_unless_muted = [this](const char* clip) { play_unless_muted(clip); }}) {}

  GameContext& game;
  Taps taps = Taps::none;
  bool back_enabled = false;  // "Can_Exit"
  QuitDialog quit_dialog;

  // The object the last tap hit ("clickobject").
  eng::Obj tapped;
  eng::Obj effect_player;  // "Audio Source": every effect sound of the scene is a one-shot on it
  eng::Obj curtain;        // "Trans"

  void play_effect(const char* clip_path) { effect_player.play_once(load_clip(clip_path)); }
  // A one-shot that the mute flag silences (dialogs, the finish).
  void play_unless_muted(const char* clip_path);

 protected:
  eng::Obj find(const std::string& name) { return engine->find(name); }
  const eng::Sprite* load_sprite(const std::string& path) { return engine->load_sprite(path); }
  const eng::Clip* load_clip(const std::string& path) { return engine->load_clip(path); }

  // Layout. The scene files place things in reference pixels: 720 to the screen's height, 100 to a world unit.
  static constexpr float kPixelsPerUnit = 100.0f;
  // The art is drawn for a screen this wide; on a narrower one the dolls and pads shrink with the aspect.
  static constexpr float kArtAspect = 1.7f;
  // Screen aspect in single precision, and half the screen width in reference pixels.
  float aspect() const;
  float half_width() const { return 720.0f * aspect() * 0.5f; }
  // A screen counts as wide above 16:10.
  bool wide() const { return aspect() > 1.6f; }
  // The x, in world units, of a point `margin` reference pixels (which grow with the aspect) in from the right
  // side of the screen (side +1) or the left (-1).
  float x_from_side(float side, float margin) const {
    return (half_width() - margin * aspect()) / (side * kPixelsPerUnit);
  }
  // The x of a doll standing a quarter of the screen and 100 reference pixels from the middle, on one side.
  float doll_x(float side) const { return side * (100 + half_width() * 0.5f) / kPixelsPerUnit; }
  // 1 on a wide screen; on a narrower one, the aspect over the aspect the art was drawn for.
  float fit_scale(float art_aspect = kArtAspect) const { return wide() ? 1.0f : aspect() / art_aspect; }
  // An x for a group near the right edge that keeps its touch areas on a screen narrower than 4:3: the x given,
  // or less where that would push a button past the edge.
  float inside_right(eng::Obj group, float x) const;

  // The shared objects every scene has: effect player, curtain, quit dialog, music button (with its icon).
  void find_common_objects();
  // What every scene needs of its file for them: those objects, the dialog's buttons, icons, clips and sounds.
  static void add_common_needs(SceneNeeds& needs);

  // One frame of input: the layout, Back, then the press, which goes to on_tap (the scene's own taps, after the
  // pop) or on_dialog_tap. Scenes call it from update().
  void handle_input();
  virtual void on_tap(eng::Obj hit) = 0;
  virtual void on_dialog_tap(eng::Obj hit) { quit_dialog.tap(hit); }
  // Fits the scene to the screen, from the screen's size alone: at scene start (fit_to_screen) and whenever the
  // screen changes size.
  virtual void layout() {}
  void fit_to_screen();
  // The point test at the pointer. (The camera looks straight along z, so its ray through the pointer, which
  // the title casts, meets the same collider.)
  eng::Obj point_hit() const;

  // The taps every scene shares: the music button and the two link buttons. True when it was one of them.
  bool shared_tap(eng::Obj hit);
  void music_tap();
  void open_url(const std::string& address) { engine->open_url(address); }

  // Clones an effect template; the clone removes itself. Past kMaxLiveEffects of one template at once (a child
  // mashing with several fingers) the oldest goes first, so that a storm of taps costs what a few do.
  static constexpr std::size_t kMaxLiveEffects = 6;
  eng::Obj clone_fx(const eng::ObjectDef* templ, eng::Vec3 at, eng::Vec3 rotation = {});
  eng::Motion play_curtain(const char* animation) { return curtain.play_anim(animation, 1); }

  // The curtain opening, a fixed wait, then taps and the Back key.
  eng::Sequence opening(Opening how);
  // The curtain closes while the next scene's images decode; the scene loads after the fixed wait, and in live
  // play once its images and sounds have arrived (at most kMaxArrivalWait more).
  eng::Sequence leave_for(const char* scene, double wait_seconds = 5.0);
  // Behind the closed curtain: waits until the scene's images and sounds have arrived, in live play where they
  // are fetched (a browser), at most kMaxArrivalWait; then logs what is missing, once.
  eng::Sequence arrival_of(const char* scene);

 private:
  plat::Size laid_out_for_{};
  void show_music_icon();
  eng::Obj music_button_, social_button_, store_link_;
  std::map<const eng::ObjectDef*, std::deque<eng::Obj>> live_effects_;  // by template, oldest first
};

}  // namespace kit
