#pragma once
// The rewarded unlock panel of the three levels: lock covers that follow the unlock flags, the reward step at the
// start of every frame, the panel buttons, and one closing sequence for the three panels.

#include <string>
#include <vector>

#include "kit/scene_kit.hpp"
#include "services/ads.hpp"

namespace kit {

// An item group that a reward can unlock: the name in Ad_call, its unlock flag, its lock cover.
struct LockGroup {
  const char* name;
  bool* unlocked;
  eng::Obj* lock;
};

class RewardedLevel : public SceneKit {
 public:
  eng::Obj AD_pad;    // offer panel
  eng::Obj AD_check;  // connection notice
  eng::Obj AD_not;    // try-again notice
  ads::RewardedVideo* rewardVideoAd = nullptr;

  void RequestVideoAD();
  void Display_Reward_Video();
  eng::Sequence Add_panel_close() { return close_panel("Close", AD_pad); }
  eng::Sequence check_close() { return close_panel("ok_btn", AD_check); }
  eng::Sequence Add_try_close() { return close_panel("ok_btn_not", AD_not); }

 protected:
  // Whether "Close", "ok_btn" and "ok_btn_not" pop with the click sound (only the snowman level's do).
  explicit RewardedLevel(bool panel_buttons_click);
  virtual std::vector<LockGroup> lock_groups() = 0;

  void find_unlock_panels();  // AD_bg, AD_pad, AD_check, AD_not
  // Scene start: every group already unlocked loses its cover.
  void lock_step();
  // First thing every frame: a granted reward unlocks the group named in Ad_call and closes the offer panel.
  void reward_step();
  // A press while only the dialog layer takes taps: the panel buttons, then the quit dialog's.
  void dialog_tap();

 private:
  eng::Sequence close_panel(std::string button, eng::Obj panel);
  bool panel_buttons_click_;
};

}  // namespace kit
