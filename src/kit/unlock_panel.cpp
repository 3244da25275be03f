/*
 * Moves the offer and the two notices on the dialog layer, and turns a reward into an unlocked
 * item group. The watch button asks for a video; reward_step, finding a reward, sets the group's
 * flag, hides its lock and closes the offer. The panels close through close_panel, which also
 * gives taps and Back to the game. The dim background is borrowed from the quit dialog.
 */
#include "kit/unlock_panel.hpp"

namespace kit {

RewardedLevel::RewardedLevel(GameContext& game, PanelClicks clicks) : SceneKit(game), clicks_(clicks) {}

std::span<const Lookup<RewardedLevel>> RewardedLevel::panels() {
  static const Lookup<RewardedLevel> table[] = {
      {"AD-pad", &RewardedLevel::offer_},
      {"AD-check", &RewardedLevel::connection_notice_},
      {"AD-not", &RewardedLevel::retry_notice_},
  };
  return table;
}

namespace {
constexpr const char* kClose = "Close";
constexpr const char* kWatch = "watch";
constexpr const char* kOk = "ok_btn";
constexpr const char* kTryAgain = "ok_btn_not";
}  // namespace

void RewardedLevel::find_unlock_panels() {
  find_all(*this, panels());
  for (auto [button, name] : {std::pair{&close_, kClose}, {&watch_, kWatch}, {&ok_, kOk}, {&try_again_, kTryAgain}})
    *button = engine->world().find_path(name);
}

void RewardedLevel::add_panel_needs(SceneNeeds& needs) {
  needs.add(panels());
  needs.tapped.insert(needs.tapped.end(), {kClose, kWatch, kOk, kTryAgain});
}

void RewardedLevel::show_offer() {
  quit_dialog.dim().set_position({0, 0, 0});
  offer_.set_position({0, 0, 0});
  taps = Taps::dialog;
}

void RewardedLevel::lock_step() {
  // Covers are only hidden here, never shown: a locked group's cover keeps the state it had.
  for (const LockGroup& g : lock_groups())
    if (game.state.is_unlocked(g.group)) g.lock.set_active(false);
}

void RewardedLevel::reward_step() {
  if (!game.rewards.take()) return;
  for (const LockGroup& g : lock_groups()) {
    if (game.state.reward_group == g.group) {
      game.state.is_unlocked(g.group) = true;
      g.lock.set_active(false);
      break;
    }
  }
  start(close_panel(close_, offer_));
  // Comes after the loop, which still needs reward_group to find the group.
  game.state.reward_taken();
}

void RewardedLevel::on_dialog_tap(eng::Obj hit) {
  const bool sound = clicks_ == PanelClicks::with_sound;
  if (hit == close_) {
    if (sound) play_effect("Audio/click");
    start(close_panel(close_, offer_));
  } else if (hit == watch_) {
    play_effect("Audio/click");
    start(pop(tapped));
    start(show_reward_video(0.5));
  } else if (hit == ok_) {
    if (sound) play_effect("Audio/click");
    start(close_panel(ok_, connection_notice_));
  } else if (hit == try_again_) {
    if (sound) play_effect("Audio/click");
    start(close_panel(try_again_, retry_notice_));
  }
  // The quit dialog shares this layer, so its two buttons are tried as well; a panel button
  // matches neither and nothing more happens.
  quit_dialog.tap(hit);
}

eng::Sequence RewardedLevel::show_reward_video(double delay) {
  co_await wait(delay);
  ads::RewardedVideo& video = game.ads.video();
  if (video.loaded()) video.show();
  // Runs whether or not a video was shown, so a tap that finds none loaded still requests one.
  video.load(ads::AdRequest{}, game.state.settings.rewarded_video_unit_id);
}

eng::Sequence RewardedLevel::close_panel(eng::Obj button, eng::Obj panel) {
  // The dialog layer stops taking taps; a scene that took its own taps goes on taking them.
  if (taps == Taps::dialog) taps = Taps::none;
  // The button pops only if it was the last thing tapped. reward_step passes close_, so when the
  // last tap was watch_ the pop is skipped and the panel leaves at once.
  if (tapped == button) co_await pop(tapped);
  play_unless_muted("Audio/PopupArrive");
  co_await panel.move_to({.y = 12.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  quit_dialog.dim().set_position({0, 12, 0});
  co_await wait(0.2);
  taps = Taps::game;
  back_enabled = true;
}

}  // namespace kit
