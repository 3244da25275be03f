#include "kit/unlock_panel.hpp"

#include "state/game_state.hpp"

namespace kit {

RewardedLevel::RewardedLevel(bool panel_buttons_click) : panel_buttons_click_(panel_buttons_click) {
  method("Display_Reward_Video", [this] { Display_Reward_Video(); });
}

void RewardedLevel::find_unlock_panels() {
  AD_bg = find("AD-bg");
  AD_pad = find("AD-pad");
  AD_check = find("AD-check");
  AD_not = find("AD-not");
}

void RewardedLevel::lock_step() {
  for (const LockGroup& g : lock_groups())
    if (*g.unlocked) g.lock->set_active(false);
}

void RewardedLevel::reward_step() {
  if (!PrincessGameManager::Rewared.load()) return;
  const auto& call = PrincessGameManager::Ad_call;
  for (const LockGroup& g : lock_groups()) {
    if (call && *call == g.name) {
      *g.unlocked = true;
      g.lock->set_active(false);
      break;
    }
  }
  start(Add_panel_close());
  PrincessGameManager::Rewared.store(false);
  PrincessGameManager::Ad_call = "null";
}

void RewardedLevel::dialog_tap() {
  const std::string name = accept_dialog_tap();
  if (name.empty()) return;
  if (name == "Close") {
    if (panel_buttons_click_) start(click());
    start(Add_panel_close());
  } else if (name == "watch") {
    start(click());
    invoke("Display_Reward_Video", 0.5);
  } else if (name == "ok_btn") {
    if (panel_buttons_click_) start(click());
    start(check_close());
  } else if (name == "ok_btn_not") {
    if (panel_buttons_click_) start(click());
    start(Add_try_close());
  }
  quit_dialog_tap(name);
}

void RewardedLevel::RequestVideoAD() {
  rewardVideoAd = &ads::RewardedVideo::instance();
  rewardVideoAd->load(ads::AdRequest{}, PrincessGameManager::video_ID);
}

void RewardedLevel::Display_Reward_Video() {
  if (ads::RewardedVideo::instance().loaded()) ads::RewardedVideo::instance().show();
  RequestVideoAD();
}

eng::Sequence RewardedLevel::close_panel(std::string button, eng::Obj panel) {
  ADD_click = false;
  if (clickobject.name() == button) {
    const eng::Obj pressed = clickobject;
    pressed.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.1f});
    co_await wait(0.1);
    pressed.scale_to({.scale = {1, 1, 1}, .time = 0.1f});
    co_await wait(0.1);
  }
  play_unless_muted("Audio/PopupArrive");
  panel.move_to({.y = 12.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  co_await wait(0.5);
  AD_bg.set_position({0, 12, 0});
  co_await wait(0.2);
  canclick = true;
  Can_Exit = true;
}

}  // namespace kit
