#include "scenes/title/title.hpp"

#include <span>

#include "kit/scene_names.hpp"

namespace title {

namespace {

// One look of a doll for the costume show: dress, front hair, back hair, earrings, necklace.
struct Look {
  const char* dress;
  const char* hair;
  const char* back_hair;
  const char* earrings;  // nullptr: earrings and necklace hidden
  const char* necklace;
};

constexpr Look kElsaLooks[] = {
    {"Sprites/Elsa/EDress1", "Sprites/Elsa/EHair1", "Sprites/Elsa/EBHair1", "Sprites/Elsa/EStud2", "Sprites/Elsa/EChain1"},
    {"Sprites/Elsa/EDress4", "Sprites/Elsa/EHair4", "Sprites/Elsa/EBHair4", "Sprites/Elsa/EStud4", "Sprites/Elsa/EChain4"},
    {"Sprites/Elsa/EDeDress", "Sprites/Elsa/EDeHair", "Sprites/Elsa/EDeBHair", nullptr, nullptr},
};
constexpr Look kAnnaLooks[] = {
    {"Sprites/Anna/ADress1", "Sprites/Anna/AHair1", "Sprites/Anna/ABHair1", "Sprites/Anna/AStud1", "Sprites/Anna/AChain1"},
    {"Sprites/Anna/ADress4", "Sprites/Anna/AHair4", "Sprites/Anna/ABHair4", "Sprites/Anna/AStud4", "Sprites/Anna/AChain4"},
    {"Sprites/Anna/ADeDress", "Sprites/Anna/ADeHair", "Sprites/Anna/ADeBHair", nullptr, nullptr},
};

std::vector<std::string> look_sprites() {
  std::vector<std::string> paths;
  for (const auto& looks : {std::span(kElsaLooks), std::span(kAnnaLooks)})
    for (const Look& look : looks)
      for (const char* path : {look.dress, look.hair, look.back_hair, look.earrings, look.necklace})
        if (path) paths.emplace_back(path);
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
constexpr const char* kButtonFx = "btn_fx";
}  // namespace

kit::SceneNeeds Title::needs() {
  kit::SceneNeeds n{scenes::kTitle};
  add_common_needs(n);
  n.add(lookups());
  n.objects.push_back({kPlay});
  n.tapped.insert(n.tapped.end(), {kPlay, "MGBtn", "fbBtn"});
  kit::add_doll_part_fields(n, "E");
  kit::add_doll_part_fields(n, "A");
  n.template_fields = {kButtonFx};
  n.clips.insert(n.clips.end(), {{"Anna_doll", "Dress_1"}, {"Elsa_doll", "Dress_2"}});
  n.costume_event_clip = "Anna_doll/Dress_1";
  n.sprites = look_sprites();
  return n;
}

Title::Title(kit::GameContext& game) : SceneKit(game) {
  method("costumechange", [this] { change_costumes(); });
}

void Title::declare_fields(Fields& f) {
  kit::bind_doll_parts(f, "E", elsa_);
  kit::bind_doll_parts(f, "A", anna_);
  f.templates[kButtonFx] = &button_fx_;
}

void Title::scene_start() {
  game.state.open_level = 1;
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
  engine->log(std::string("MusicMute ") + (game.state.music_muted ? "True" : "False"));
  anna_doll_.play_anim("Dress_1", -1);
  elsa_doll_.play_anim("Dress_2", -1);
  // The costume show's looks decode in the background before their first change.
  engine->prefetch_sprites(look_sprites());
  fit_to_screen();
}

void Title::layout() {
  const float a = aspect();
  const float b = half_width();
  top_ui_.set_position({inside_right(top_ui_, (b - 40 * a) / 100), top_ui_.position().y, 0});
  anna_doll_.set_position({(b * 0.5f + 100) / 100, anna_doll_.position().y, 0});
  elsa_doll_.set_position({(-100 - b * 0.5f) / 100, elsa_doll_.position().y, 0});
  const float s = wide() ? 1.0f : a / 1.7f;
  title_.set_local_scale({s, s, 0});
  ui_.set_local_scale({s, s, 0});
}

void Title::on_tap(const std::string& name) {
  if (name == kPlay) {
    clone_fx(button_fx_, tapped.position());
    start(next_level());
  }
  shared_tap(name);
}

eng::Sequence Title::next_level() {
  back_enabled = false;
  taps = kit::Taps::none;
  co_await wait(0.8);
  co_await leave_for(scenes::kLevelSelect);
}

void Title::change_costumes() {
  for (auto [doll, looks] : {std::pair{elsa_, std::span(kElsaLooks)}, {anna_, std::span(kAnnaLooks)}}) {
    const Look& look = looks[costume_step_ - 1];
    // The first look switches earrings and necklace on; the default look hides them again.
    if (costume_step_ == 1) {
      doll.earrings.set_active(true);
      doll.necklace.set_active(true);
    }
    doll.dress.set_sprite(load_sprite(look.dress));
    doll.hair.set_sprite(load_sprite(look.hair));
    doll.back_hair.set_sprite(load_sprite(look.back_hair));
    if (look.earrings) {
      doll.earrings.set_sprite(load_sprite(look.earrings));
      doll.necklace.set_sprite(load_sprite(look.necklace));
    } else {
      doll.earrings.set_active(false);
      doll.necklace.set_active(false);
    }
  }
  costume_step_ = costume_step_ == 3 ? 1 : costume_step_ + 1;
}

}  // namespace title
