#include "scenes/title/title.hpp"

#include <algorithm>
#include <span>
#include <tuple>

#include "kit/scene_names.hpp"

namespace title {

namespace {

// The costume show's looks, in turn; the last is the default look, which hides earrings and necklace.
const state::Outfit kElsaLooks[] = {
    {.dress = 1, .hair = 1, .necklace = 1, .earrings = 2},
    {.dress = 4, .hair = 4, .necklace = 4, .earrings = 4},
    {},
};
const state::Outfit kAnnaLooks[] = {
    {.dress = 1, .hair = 1, .necklace = 1, .earrings = 1},
    {.dress = 4, .hair = 4, .necklace = 4, .earrings = 4},
    {},
};

std::vector<std::string> look_sprites() {
  std::vector<std::string> paths;
  for (auto [doll, looks] : {std::pair{&kit::kElsa, std::span(kElsaLooks)}, {&kit::kAnna, std::span(kAnnaLooks)}})
    for (const state::Outfit& look : looks)
      for (std::string& path : kit::outfit_sprites(*doll, look)) paths.push_back(std::move(path));
  return paths;
}

}  // namespace

std::span<const kit::Lookup<Title>> Title::lookups() {
  static const kit::Lookup<Title> table[] = {
      {"Anna_doll", &Title::anna_doll_, 6}, {"Elsa_doll", &Title::elsa_doll_, 6},
      {"Top UI", &Title::top_ui_},          {"UI", &Title::ui_},
      {"Title", &Title::title_},
  };
  return table;
}

namespace {
constexpr const char* kPlay = "PlayBtn";
// The top buttons' margin from the right side, in reference pixels.
constexpr float kTopUiMargin = 40;
constexpr const char* kCostumeChange = "costumechange";
constexpr const char* kButtonFx = "btn_fx";
}  // namespace

kit::SceneNeeds Title::needs() {
  kit::SceneNeeds n{scenes::kTitle};
  add_common_needs(n);
  n.add(lookups());
  n.objects.push_back({kPlay});
  n.tapped.insert(n.tapped.end(), {kPlay, "MGBtn", "fbBtn"});
  kit::add_doll_part_fields(n, kit::kElsa);
  kit::add_doll_part_fields(n, kit::kAnna);
  n.template_fields = {kButtonFx};
  n.clips.insert(n.clips.end(), {{"Anna_doll", "Dress_1"}, {"Elsa_doll", "Dress_2"}});
  n.events.push_back({"Anna_doll/Dress_1", kCostumeChange});
  n.sprites = look_sprites();
  return n;
}


void Title::declare_fields(Fields& f) {
  kit::bind_doll_parts(f, kit::kElsa, elsa_);
  kit::bind_doll_parts(f, kit::kAnna, anna_);
  f.templates[kButtonFx] = &button_fx_;
  // The dance's events change the costumes.
  f.events[kCostumeChange] = [this] { change_costumes(); };
}

void Title::scene_start() {
  game.state.open_level = state::Level::elsa;
  find_common_objects();
  if (game.state.from_replay) {
    // Back from the showcase: the curtain opens on the title.
    game.state.from_replay = false;
    start(opening({.curtain = kit::Curtain::opens, .wait = 2.5}));
  } else {
    back_enabled = true;
    taps = kit::Taps::game;
  }
  find_all(*this, lookups());
  play_button_ = find(kPlay);
  engine->log(std::string("MusicMute ") + (game.state.music_muted ? "True" : "False"));
  anna_doll_.play_anim("Dress_1", -1);
  elsa_doll_.play_anim("Dress_2", -1);
  // The costume show's looks decode in the background before their first change.
  engine->prefetch_sprites(look_sprites());
  fit_to_screen();
}

void Title::layout() {
  const float b = half_width();
  top_ui_.set_position({inside_right(top_ui_, x_from_side(+1, kTopUiMargin)), top_ui_.position().y, 0});
  const float s = fit_scale();
  title_.set_local_scale({s, s, 0});
  ui_.set_local_scale({s, s, 0});
  // From 4:3 up the dolls stand a quarter of the screen and a unit from the middle, at full size. On a narrower
  // screen they shrink with the title and come in as far as a tenth of a unit from the edge needs; their parts are
  // scaled, since the dance sets the doll's own x scale.
  constexpr float kGown = 1.71f;       // half the width of Elsa's widest gown
  constexpr float kHalfHeight = 3.0f;  // of a doll's picture, whose bottom stays put
  constexpr float kSwing = 0.16f;      // of the hem, that far below the doll's middle, in the dance's 3 degree tilt
  const bool narrower_than_4_3 = aspect() < 4.0f / 3.0f;
  const float doll_scale = narrower_than_4_3 ? s : 1.0f;
  const float x = narrower_than_4_3 ? std::min(doll_x(+1), b / kPixelsPerUnit - 0.1f - kGown * s - kSwing) : doll_x(+1);
  for (auto [doll, side] : {std::pair{elsa_doll_, -1.0f}, {anna_doll_, 1.0f}}) {
    doll.set_position({side * x, doll.position().y, 0});
    for (int i = 0; i < doll.child_count(); ++i) {
      doll.child(i).set_local_scale({doll_scale, doll_scale, 1});
      doll.child(i).set_local_position({0, -kHalfHeight * (1 - doll_scale), 0});
    }
  }
}

void Title::on_tap(eng::Obj hit) {
  if (hit == play_button_) {
    clone_fx(button_fx_, tapped.position());
    start(next_level());
  }
  shared_tap(hit);
}

eng::Sequence Title::next_level() {
  back_enabled = false;
  taps = kit::Taps::none;
  co_await wait(0.8);
  co_await leave_for(scenes::kLevelSelect);
}

void Title::change_costumes() {
  for (auto [doll, parts, looks] : {std::tuple{&kit::kElsa, &elsa_, std::span(kElsaLooks)},
                                    std::tuple{&kit::kAnna, &anna_, std::span(kAnnaLooks)}}) {
    // The first look switches earrings and necklace on; the default look hides them again.
    if (costume_step_ == 1) {
      (*parts)[kit::Part::earrings].set_active(true);
      (*parts)[kit::Part::necklace].set_active(true);
    }
    kit::put_on(*parts, *doll, looks[costume_step_ - 1], [this](const std::string& path) { return load_sprite(path); });
  }
  costume_step_ = costume_step_ == 3 ? 1 : costume_step_ + 1;
}

}  // namespace title
