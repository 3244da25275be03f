// The end of the game: the showcase, the saved picture and the replay.
#include "kit/scene_names.hpp"
#include "scenes/snowman/snowman_level.hpp"

namespace snowman {

eng::Sequence SnowmanLevel::showcase() {
  taps = kit::Taps::none;
  co_await wait(0.5);
  for (int i = 0; i < 5; ++i) {
    left_pages_[i].set_active(false);
    right_pages_[i].set_active(false);
  }
  for (const eng::Obj& b : category_buttons_) b.set_active(false);
  for (const eng::Obj& b : {left_backdrop_, right_backdrop_, done_button_}) b.set_active(false);
  play_curtain("Trans_in");
  co_await wait(5);
  play_curtain("Trans_out");
  co_await wait(2);
  taps = kit::Taps::game;
  picture_button_.set_active(true);
  replay_button_.set_active(true);
  // The dolls' entrance plays whatever the music button says.
  play_effect("Audio/dollin");
  dolls_in_ = true;
  elsa_doll_.move_to({.x = showcase_x(-1), .time = 1.0f, .ease = eng::Ease::in_out_back});
  anna_doll_.move_to({.x = showcase_x(+1), .time = 1.0f, .ease = eng::Ease::in_out_back});
}

eng::Sequence SnowmanLevel::replay() {
  clone_fx(button_fx_, tapped.position());
  // Taps stay on; only Back is refused on the way out.
  back_enabled = false;
  game.state.from_replay = true;
  co_await wait(0.8);
  game.state.forget_play();
  co_await leave_for(scenes::kTitle);
}

eng::Sequence SnowmanLevel::take_picture() {
  taps = kit::Taps::none;
  clone_fx(button_fx_, picture_button_.position());
  // A slower pop over the click's, which works on the same button: fixed waits keep the picture's time.
  const eng::Obj pressed = tapped;
  pressed.scale_to({.scale = {0.85f, 0.85f, 0.85f}, .time = 0.2f});
  co_await wait(0.2);
  pressed.scale_to({.scale = {1, 1, 1}, .time = 0.2f});
  co_await wait(0.8);
  // The picture shows the showcase, not the buttons.
  taking_picture_ = true;
  for (const eng::Obj& o : {right_ui_, store_button_, picture_button_, top_ui_}) o.set_active(false);
  co_await wait(0.3);
  save_picture();
  co_await wait(0.5);
  for (const eng::Obj& o : {right_ui_, store_button_, picture_button_, top_ui_}) o.set_active(true);
  taking_picture_ = false;
  taps = kit::Taps::game;
}

void SnowmanLevel::save_picture() {
  const std::string stem = "Quellory " + eng::format_time(engine->local_time(), "dd-MM-yyyy_hh-mm-ss");
  // A new name for every picture (12 hours apart or twice in a second), and nothing half-written on failure. The
  // toast waits for the file; it may come after this scene has gone, so it holds only the engine.
  eng::SceneServices* e = engine;
  e->save_screen(stem, [e](const eng::SaveResult& saved) {
    e->toast(saved.ok ? "Photo saved at  " + e->data_dir() : "Could not save the photo");
  });
}

}  // namespace snowman
