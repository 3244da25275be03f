#pragma once
// The rewarded unlock panel of the three levels: lock covers that follow the unlock flags, the reward step at the
// start of every frame, the panel buttons, and one closing sequence for the three panels. Every item group starts
// unlocked, so in play the panel stays closed; the code is here for content that locks a group.

#include <string>
#include <vector>

#include "kit/scene_kit.hpp"

namespace kit {

// An item group that a reward can unlock, and its lock cover.
struct LockGroup {
  state::ItemGroup group;
  eng::Obj lock;
};

// Whether the panel buttons "Close", "ok_btn" and "ok_btn_not" play the click sound (only the snowman's do).
enum class PanelClicks { silent, with_sound };

class RewardedLevel : public SceneKit {
 public:
  RewardedLevel(GameContext& game, PanelClicks clicks);

  // The offer panel over the dialog layer, as scene content that locks a group would open it.
  void show_offer();
  // What the panels need of the scene file, besides what every scene needs.
  static void add_panel_needs(SceneNeeds& needs);

 protected:
  virtual std::vector<LockGroup> lock_groups() = 0;

  void find_unlock_panels();  // "AD-pad", "AD-check", "AD-not"
  // Scene start: every group already unlocked loses its cover.
  void lock_step();
  // First thing every frame: a reward unlocks the group it was for and closes the offer panel.
  void reward_step();
  void on_dialog_tap(eng::Obj hit) override;

 private:
  static std::span<const Lookup<RewardedLevel>> panels();
  eng::Sequence show_reward_video(double delay);
  eng::Sequence close_panel(eng::Obj button, eng::Obj panel);

  PanelClicks clicks_;
  eng::Obj offer_, connection_notice_, retry_notice_;
  eng::Obj close_, watch_, ok_, try_again_;  // the panels' buttons
};

}  // namespace kit
