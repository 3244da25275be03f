#pragma once
// The quit dialog behind Back, the same in every scene: Back opens it, Back again or the green button closes it,
// the red one quits. It owns its state and its sequence.

#include <functional>
#include <string>

#include "engine/script.hpp"
#include "engine/sequence.hpp"
#include "engine/world.hpp"
#include "kit/scene_needs.hpp"
#include "kit/taps.hpp"

namespace kit {

class QuitDialog {
 public:
  enum class State { closed, moving, open };  // "Quit_in" 0, 2, 1

  // What the dialog works with in its scene, the scene kit's own: the script (for its engine), the scene's taps,
  // the object its last tap hit, and its effect sounds, one kind silenced by the mute flag.
  struct Scene {
    eng::SceneScript& script;
    Taps& taps;
    const eng::Obj& tapped;
    std::function<void(const char* clip)> play_effect, play_unless_muted;
  };

  explicit QuitDialog(Scene scene) : scene_(std::move(scene)) {}
  void find_objects();  // "Quit" and "AD-bg"
  static void add_needs(SceneNeeds& needs);

  State state() const { return state_; }
  // Back held this frame, while the scene lets Back through.
  void back_held();
  // A dialog-layer tap: "no_quit" and "yes_quit". True when it was one of them.
  bool tap(eng::Obj hit);

  // The dialog's dim background, which other panels of the dialog layer share.
  eng::Obj dim() const { return dim_; }

 private:
  eng::Sequence show();
  eng::Sequence close(double delay);

  Scene scene_;
  State state_ = State::closed;
  eng::Obj dialog_, dim_, no_, yes_;
  eng::SequenceHandle running_;
};

}  // namespace kit
