#include "kit/scene_names.hpp"
#include "scenes/dress_up/dress_up_level.hpp"

namespace dress_up {

// The finish show: the shelf goes, the doll glides to the middle, the bubble pops, the sparkle and the curtain.
eng::Sequence DressUpLevel::finish() {
  taps = kit::Taps::none;
  back_enabled = false;
  finishing_ = true;
  game.state.open_level = state::next(level_.level);
  co_await wait(0.8);

  for (const eng::Obj& o : {shelf_group_, top_ui_, store_button_, done_button_}) o.set_active(false);
  done_backdrop_.set_position({0, 0, 0});
  co_await wait(0.2);

  // A doll made smaller for a narrow screen grows back to stand on the stage as it glides.
  doll_obj_.scale_to({.scale = {1, 1, 0}, .time = 1.0f, .ease = eng::Ease::in_out_back});
  co_await doll_obj_.move_to({.x = 0.0f, .time = 1.0f, .ease = eng::Ease::in_out_back});

  bubble_.scale_to({.scale = {1, 1, 1}, .time = 0.3f, .ease = eng::Ease::out_back});
  play_unless_muted("Audio/PopupArrive");
  co_await wait(2.5);

  co_await bubble_.scale_to({.scale = {0, 0, 0}, .time = 0.3f, .ease = eng::Ease::in_back});

  clone_fx(finish_fx_, {0, doll_obj_.position().y, 0}, {-90, 0, 0});
  play_unless_muted("Audio/done");
  co_await wait(2.0);

  co_await leave_for(scenes::kLevelSelect);
  game.state.complete(level_.level);
}

}  // namespace dress_up
