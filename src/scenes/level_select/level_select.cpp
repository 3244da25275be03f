#include "scenes/level_select/level_select.hpp"

#include <cmath>

#include "kit/marks.hpp"
#include "kit/scene_names.hpp"

namespace level_select {

namespace {
constexpr const char* kUnlockFx = "Unlock_fx";
// The top buttons' margin from the right side, in reference pixels.
constexpr float kTopUiMargin = 40;
// A level button's picture once its level is open ("Level1" for the first).
std::string unlocked_sprite(state::Level level) {
  return "Sprites/Level Select/Level" + std::to_string(state::index(level) + 1);
}
}  // namespace

std::span<const kit::Lookup<LevelSelect>> LevelSelect::lookups() {
  static const kit::Lookup<LevelSelect> table[] = {
      {"levelselectpad", &LevelSelect::pad_},
      {"Top UI", &LevelSelect::top_ui_},
  };
  return table;
}

kit::SceneNeeds LevelSelect::needs() {
  kit::SceneNeeds n{scenes::kLevelSelect};
  add_common_needs(n);
  n.add(lookups());
  for (state::Level level : state::kLevels) {
    // The buttons are named for their levels' scenes.
    n.objects.push_back({scenes::level_scene(level)});
    n.tapped.push_back(scenes::level_scene(level));
    n.sprites.push_back(unlocked_sprite(level));
  }
  n.tapped.push_back("fbBtn");
  n.template_fields = {kUnlockFx};
  n.sounds.push_back("unlock");
  return n;
}

void LevelSelect::declare_fields(Fields& f) { f.templates[kUnlockFx] = &unlock_fx_; }

void LevelSelect::scene_start() {
  find_common_objects();
  request_interstitial();
  start(opening({.curtain = kit::Curtain::already_opening, .wait = 2.5}));
  find_all(*this, lookups());
  for (state::Level level : state::kLevels) level_buttons_[state::index(level)] = find(scenes::level_scene(level));
  // The button about to open twinkles while the child waits for it; the unlock ends it.
  if (const auto open = game.state.open_level) kit::show_coming(button(*open), true);
  engine->prefetch_sprites({"Sprites/Level Select/"});
  start(unlock_open_level());
  fit_to_screen();
}

void LevelSelect::layout() {
  top_ui_.set_position({inside_right(top_ui_, x_from_side(+1, kTopUiMargin)), top_ui_.position().y, 0});
  const float s = fit_scale();
  pad_.set_local_scale({s, s, 0});
}

void LevelSelect::on_tap(eng::Obj hit) {
  const std::optional<state::Level> open = game.state.open_level;
  for (state::Level level : state::kLevels) {
    if (hit != button(level)) continue;
    if (open == level) start(enter_level(level));
    // "Not yet": a level after the open one.
    else if (!open || state::index(level) > state::index(*open)) start(shake(level));
  }
  shared_tap(hit);
}

void LevelSelect::request_interstitial() {
  interstitial_ = std::make_unique<ads::Interstitial>(game.ads, game.state.settings.interstitial_unit_id);
  interstitial_->load(ads::AdRequest{});
}

eng::Sequence LevelSelect::enter_level(state::Level level) {
  back_enabled = false;
  taps = kit::Taps::none;
  co_await wait(0.5);
  if (interstitial_->loaded()) interstitial_->show();
  request_interstitial();
  // The curtain starts closing in the next frame, behind the ad; the level loads 5 s after the ad.
  start(close_curtain_next_frame());
  engine->prefetch_scene(scenes::level_scene(level));
  co_await wait(5);
  engine->load_scene(scenes::level_scene(level));
}

eng::Sequence LevelSelect::close_curtain_next_frame() {
  co_await wait(0);
  play_curtain("Trans_in");
}

// The open level's button lights up once the curtain has opened.
eng::Sequence LevelSelect::unlock_open_level() {
  co_await wait(3);
  const auto open = game.state.open_level;
  if (!open) co_return;
  const eng::Obj button = this->button(*open);
  button.set_sprite(load_sprite(unlocked_sprite(*open)));
  // The effect takes the pad's scale so it matches the screen fit.
  eng::Obj fx = engine->clone(unlock_fx_, button.position());
  fx.set_local_scale(pad_.local_scale());
  play_effect("Audio/unlock");
  button.add_box_collider();
  button.set_active(true);
  kit::show_coming(button, false);
}

eng::Sequence LevelSelect::shake(state::Level level) {
  bool& shaking = shaking_[state::index(level)];
  if (shaking) co_return;
  shaking = true;
  const eng::Obj b = button(level);
  const eng::Vec3 home = b.local_position();
  // About 0.35 s: three swings that die away, in the pad's own units so that it shakes alike at every fit.
  constexpr double kTime = 0.35;
  for (const double start = engine->time();;) {
    const double t = (engine->time() - start) / kTime;
    if (t >= 1) break;
    const double swing = 0.12 * (1 - t) * std::sin(t * 3 * 2 * 3.14159265358979);
    b.set_local_position({home.x + static_cast<float>(swing), home.y, home.z});
    co_await wait(0);
  }
  b.set_local_position(home);
  shaking = false;
}

}  // namespace level_select
