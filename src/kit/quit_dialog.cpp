/*
 * Slides the quit dialog in and out. Back and the two buttons start the sequences show() and
 * close(), which work on the objects that find_objects() must have bound first. Along the way they
 * set state_, which tells Back what to do, and the scene's shared taps value, which says whether
 * the game, the dialog or nobody gets a tap.
 */
#include "kit/quit_dialog.hpp"

#include "engine/scene_services.hpp"

namespace kit {

namespace {
const char* const kDialog = "Quit";
const char* const kDim = "AD-bg";
const char* const kNo = "no_quit";
const char* const kYes = "yes_quit";
}  // namespace

void QuitDialog::find_objects() {
  dialog_ = scene_.script.engine->find(kDialog);
  dim_ = scene_.script.engine->find(kDim);
  no_ = scene_.script.engine->world().find_path(kNo);
  yes_ = scene_.script.engine->world().find_path(kYes);
}

void QuitDialog::add_needs(SceneNeeds& needs) {
  needs.objects.insert(needs.objects.end(), {{kDialog}, {kDim}});
  needs.tapped.insert(needs.tapped.end(), {kNo, kYes});
}

void QuitDialog::back_held() {
  // Back held over several frames acts again only once the dialog has come to rest.
  if (state_ == State::open) running_ = scene_.script.engine->sequences().start(close(0));
  else if (state_ == State::closed) running_ = scene_.script.engine->sequences().start(show());
}

bool QuitDialog::tap(eng::Obj hit) {
  if (hit == no_) {
    scene_.play_effect("Audio/click");
    scene_.script.engine->sequences().start(pop(scene_.tapped));
    // The delay leaves the button half a second for its pop before the dialog leaves; Back has no
    // button to show and passes 0.
    running_ = scene_.script.engine->sequences().start(close(0.5));
    return true;
  }
  if (hit == yes_) {
    scene_.play_effect("Audio/click");
    scene_.script.engine->sequences().start(pop(scene_.tapped));
    scene_.script.engine->quit();
    return true;
  }
  return false;
}

eng::Sequence QuitDialog::show() {
  // Set before the first wait, so Back does nothing until the slide has ended.
  state_ = State::moving;
  scene_.taps = Taps::dialog;
  dim_.set_position({0, 0, 0});
  co_await scene_.script.engine->sequences().wait(0.2);
  scene_.play_unless_muted("Audio/PopupArrive");
  co_await dialog_.move_to({.y = 0.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  state_ = State::open;
}

eng::Sequence QuitDialog::close(double delay) {
  state_ = State::moving;
  // Shuts out further dialog taps during the slide, but leaves any other value as it is.
  if (scene_.taps == Taps::dialog) scene_.taps = Taps::none;
  co_await scene_.script.engine->sequences().wait(delay);
  scene_.play_unless_muted("Audio/PopupArrive");
  co_await dialog_.move_to({.y = 12.0f, .time = 0.5f, .ease = eng::Ease::in_out_back});
  dim_.set_position({0, 12, 0});
  co_await scene_.script.engine->sequences().wait(0.2);
  // Taps return to the game last, about 1.2 seconds after a tap on the no button: 0.5 of delay,
  // 0.5 of slide and 0.2 of rest.
  scene_.taps = Taps::game;
  state_ = State::closed;
}

}  // namespace kit
