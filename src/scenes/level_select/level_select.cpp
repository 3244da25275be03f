#include "scenes/level_select/level_select.hpp"

#include <cmath>

#include "kit/marks.hpp"
#include "kit/scene_names.hpp"

namespace level_select {

namespace {
constexpr const char* kUnlockFx = "Unlock_fx";
std::string unlocked_sprite(int n) { return "Sprites/Level Select/Level" + std::to_string(n); }
}  // namespace

std::span<const kit::Lookup<LevelSelect>> LevelSelect::lookups() {
  static const kit::Lookup<LevelSelect> table[] = {
      {scenes::kElsaLevel, &LevelSelect::level1_},  {scenes::kAnnaLevel, &LevelSelect::level2_},
      {scenes::kSnowmanLevel, &LevelSelect::level3_}, {"levelselectpad", &LevelSelect::pad_},
      {"Top UI", &LevelSelect::top_ui_},
  };
  return table;
}

kit::SceneNeeds LevelSelect::needs() {
  kit::SceneNeeds n{scenes::kLevelSelect};
  add_common_needs(n);
  n.add(lookups());
  for (int i = 1; i <= 3; ++i) {
    n.tapped.push_back(scenes::level(i));
    n.sprites.push_back(unlocked_sprite(i));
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
  // The button about to open twinkles while the child waits for it; the unlock ends it.
  const int open = game.state.open_level;
  if (open >= 1 && open <= 3) kit::show_coming(button(open), true);
  engine->prefetch_sprites({"Sprites/Level Select/"});
  start(unlock_open_level());
  fit_to_screen();
}

void LevelSelect::layout() {
  const float a = aspect();
  top_ui_.set_position({inside_right(top_ui_, (half_width() - a * 40) / 100), top_ui_.position().y, 0});
  const float s = wide() ? 1.0f : a / 1.7f;
  pad_.set_local_scale({s, s, 0});
}

void LevelSelect::on_tap(const std::string& name) {
  for (int n = 1; n <= 3; ++n) {
    if (name != scenes::level(n)) continue;
    const int open = game.state.open_level;
    if (n == open) start(enter_level(n));
    else if (n > open) start(shake(n));
  }
  shared_tap(name);
}

void LevelSelect::request_interstitial() {
  interstitial_ = std::make_unique<ads::Interstitial>(game.ads, game.state.settings.interstitial_ID);
  interstitial_->load(ads::AdRequest{});
}

eng::Sequence LevelSelect::enter_level(int n) {
  back_enabled = false;
  taps = kit::Taps::none;
  co_await wait(0.5);
  if (interstitial_->loaded()) interstitial_->show();
  request_interstitial();
  // The curtain starts closing in the next frame, behind the ad; the level loads 5 s after the ad.
  start(close_curtain_next_frame());
  engine->prefetch_scene(scenes::level(n));
  co_await wait(5);
  co_await arrival_of(scenes::level(n));
  engine->load_scene(scenes::level(n));
}

eng::Sequence LevelSelect::close_curtain_next_frame() {
  co_await wait(0);
  play_curtain("Trans_in");
}

// The open level's button lights up once the curtain has opened.
eng::Sequence LevelSelect::unlock_open_level() {
  co_await wait(3);
  const int n = game.state.open_level;
  if (n < 1 || n > 3) co_return;
  const eng::Obj button = this->button(n);
  button.set_sprite(load_sprite(unlocked_sprite(n)));
  // The effect takes the pad's scale so it matches the screen fit.
  eng::Obj fx = engine->clone(unlock_fx_, button.position());
  fx.set_local_scale(pad_.local_scale());
  play_effect("Audio/unlock");
  button.add_box_collider();
  button.set_active(true);
  kit::show_coming(button, false);
}

eng::Sequence LevelSelect::shake(int n) {
  bool& shaking = shaking_[static_cast<std::size_t>(n - 1)];
  if (shaking) co_return;
  shaking = true;
  const eng::Obj b = button(n);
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
