#pragma once
// The quit dialog behind Back, the same in every scene: Back opens it, Back again or the green button closes it,
// the red one quits. It owns its state and its sequence.

#include <string>

#include "engine/sequence.hpp"
#include "engine/world.hpp"
#include "kit/scene_needs.hpp"

namespace kit {

class SceneKit;

class QuitDialog {
 public:
  enum class State { closed, moving, open };  // "Quit_in" 0, 2, 1

  explicit QuitDialog(SceneKit& scene) : scene_(scene) {}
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

  SceneKit& scene_;
  State state_ = State::closed;
  eng::Obj dialog_, dim_, no_, yes_;
  eng::SequenceHandle running_;
};

}  // namespace kit
