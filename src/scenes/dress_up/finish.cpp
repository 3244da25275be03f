#include "scenes/dress_up/dress_up_level.hpp"

#include "scenes/level_select/level_select.hpp"
#include "state/game_state.hpp"

namespace dress_up {

// The finish show: the shelf goes, the doll glides to the middle, the bubble pops, the sparkle and the curtain.
// Every wait is fixed; nothing waits for a tween or a sound to end.
eng::Sequence DressUpLevel::done() {
  canclick = false;
  Can_Exit = false;
  Level_Done = true;
  LevelSelect::levels = doll_.levels_after;
  co_await wait(0.8);

  cub_ui.set_active(false);
  Top_UI.set_active(false);
  MG_btn.set_active(false);
  Donebtn.set_active(false);
  Done_bg.set_position({0, 0, 0});
  co_await wait(0.2);

  Princess.move_to({.x = 0.0f, .time = 1.0f, .ease = eng::Ease::in_out_back});
  co_await wait(1.0);

  bubble.scale_to({.scale = {1, 1, 1}, .time = 0.3f, .ease = eng::Ease::out_back});
  play_unless_muted("Audio/PopupArrive");
  co_await wait(2.5);

  bubble.scale_to({.scale = {0, 0, 0}, .time = 0.3f, .ease = eng::Ease::in_back});
  co_await wait(0.3);

  clone_fx(Finish_fx, {0, Princess.position().y, 0}, {-90, 0, 0});
  if (!PrincessGameManager::MusicMute) {
    clip = load_clip("Audio/done");
    AS.play_once(clip);
  }
  co_await wait(2.0);

  play_curtain("Trans_in");
  engine->prefetch_scene("LevelSelect");
  co_await wait(5.0);

  *doll_.complete = true;
  engine->load_scene("LevelSelect");
}

}  // namespace dress_up
