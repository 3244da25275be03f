#include "kit/scene_kit.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

float SceneKit::aspect() const { return engine->camera().aspect(); }

float SceneKit::inside_right(eng::Obj group, float x) const {
  // How far its touch areas reach right of the group's own x, whatever x it has now.
  eng::World& world = engine->world();
  float reach = 0;
  for (eng::ObjectId id : world.scene_order()) {
    const eng::Obj o = world.handle(id);
    if (!o.has_collider() || !o.active()) continue;
    bool in_group = false;
    // Climbing from the object to its root finds touch areas at any depth below the group, and the
    // group's own.
    for (eng::Obj at = o; at; at = at.parent()) in_group = in_group || at == group;
    if (in_group) reach = std::max(reach, world.collider_rect(o).x1 - group.position().x);
  }
  // Two reference pixels of room at 4:3, so that 4:3 and wider keep their places, growing to ten on a square.
  const float narrowing = std::clamp((4.0f / 3.0f - aspect()) / (1.0f / 3.0f), 0.0f, 1.0f);
  const float room = 0.02f + 0.08f * narrowing;
  // On a square screen half the width is 3.6 units and the room 0.1, so a group reaching 0.5 to
  // the right of its x is held at 3.0; a smaller x passes unchanged.
  return std::min(x, half_width() / 100 - room - reach);
}

eng::Obj SceneKit::point_hit() const {
  const eng::Input& in = engine->input();
  const eng::Vec3 p = engine->camera().to_world(in.pointer_x, in.pointer_y);
  return engine->world().point_test(p.x, p.y);
}

namespace {
constexpr const char* kMusicButton = "MusicBtn";
constexpr const char* kSocialButton = "fbBtn";
constexpr const char* kStoreButton = "MGBtn";
constexpr const char* kMusicIcon = "Sprites/UI/Music";
constexpr const char* kMutedIcon = "Sprites/UI/Mute";
const Lookup<SceneKit> kCommonObjects[] = {
    {"Audio Source", &SceneKit::effect_player},
    {"Trans", &SceneKit::curtain},
};
}  // namespace

void SceneKit::find_common_objects() {
  find_all<SceneKit>(*this, kCommonObjects);
  quit_dialog.find_objects();
  music_button_ = find(kMusicButton);
  // The link buttons may start hidden.
  social_button_ = engine->world().find_path(kSocialButton);
  store_link_ = engine->world().find_path(kStoreButton);
  show_music_icon();
}

void SceneKit::show_music_icon() {
  music_button_.set_sprite(load_sprite(game.state.music_muted ? kMutedIcon : kMusicIcon));
}

void SceneKit::fit_to_screen() {
  laid_out_for_ = engine->screen_size();
  layout();
}

void SceneKit::handle_input() {
  // Refitting comes before the hit test, so that a press in the frame of a resize is tested
  // against the new layout.
  if (engine->screen_size() != laid_out_for_) fit_to_screen();
  if (engine->input().back_held && back_enabled) quit_dialog.back_held();
  if (!engine->input().pointer_pressed) return;
  if (taps == Taps::game) {
    tapped = point_hit();
    if (!tapped) return;
    // The click and the pop come before on_tap, whatever object was hit. The dialog branch below
    // leaves both to its handler, which knows the buttons that want them.
    play_effect("Audio/click");
    start(pop(tapped));
    on_tap(tapped);
  } else if (taps == Taps::dialog) {
    tapped = point_hit();
    if (!tapped) return;
    on_dialog_tap(tapped);
  }
}

void SceneKit::add_common_needs(SceneNeeds& needs) {
  needs.add<SceneKit>(kCommonObjects);
  // The two link buttons are looked up in find_common_objects but not listed here as needs.
  needs.objects.push_back({kMusicButton});
  QuitDialog::add_needs(needs);
  needs.tapped.push_back(kMusicButton);
  needs.clips.insert(needs.clips.end(), {{"Trans", "Trans_in"}, {"Trans", "Trans_out"}});
  needs.sprites.insert(needs.sprites.end(), {kMusicIcon, kMutedIcon});
  needs.sounds.insert(needs.sounds.end(), {"click", "PopupArrive"});
}

bool SceneKit::shared_tap(eng::Obj hit) {
  if (hit == music_button_) music_tap();
  else if (hit == social_button_) game.gate.ask(game.state.settings.facebook);
  else if (hit == store_link_) game.gate.ask(game.state.settings.play_store);
  else return false;
  return true;
}

// The mute flag is the one value a tap flips; the music player follows it.
void SceneKit::music_tap() {
  game.state.music_muted = !game.state.music_muted;
  game.music.player().set_muted(game.state.music_muted);
  show_music_icon();
}

eng::Obj SceneKit::clone_fx(const eng::ObjectDef* templ, eng::Vec3 at, eng::Vec3 rotation) {
  std::deque<eng::Obj>& live = live_effects_[templ];
  std::erase_if(live, [](const eng::Obj& o) { return !o; });
  if (live.size() >= kMaxLiveEffects) {
    live.front().remove();
    live.pop_front();
  }
  eng::Obj made = engine->clone(templ, at, rotation);
  if (made) live.push_back(made);
  return made;
}

void SceneKit::play_unless_muted(const char* clip_path) {
  if (!game.state.music_muted) play_effect(clip_path);
}

eng::Sequence SceneKit::opening(Opening how) {
  if (how.curtain == Curtain::opens) play_curtain("Trans_out");
  co_await wait(how.wait);
  // Taps and Back are granted together, and only after the wait, 2.5 s unless the scene asks for
  // another.
  taps = Taps::game;
  back_enabled = true;
}

eng::Sequence SceneKit::leave_for(const char* scene, double wait_seconds) {
  play_curtain("Trans_in");
  engine->prefetch_scene(scene);
  co_await wait(wait_seconds);
  co_await arrival_of(scene);
  engine->load_scene(scene);
}

eng::Sequence SceneKit::arrival_of(const char* scene) {
  // Live, a slow network may not have brought the next scene's images and sounds yet: the closed curtain waits
  // for them (its snow falls on), up to a limit, rather than open on a scene with parts missing. Scripted play
  // keeps its fixed timeline (a browser holds the whole run while files are on their way).
  if (engine->live() && !engine->scene_not_arrived(scene).empty()) {
    const double since = engine->time(), give_up = since + kMaxArrivalWait;
    engine->log("the curtain waits for " + std::string(scene) + ": " +
                std::to_string(engine->scene_not_arrived(scene).size()) + " of its images and sounds on their way");
    co_await eng::wait_until([this, scene, give_up] {
      return engine->time() >= give_up || engine->scene_not_arrived(scene).empty();
    });
    const long tenths = std::lround((engine->time() - since) * 10);
    engine->log("the curtain waited " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s for " +
                scene);
    if (const auto missing = engine->scene_not_arrived(scene); !missing.empty()) {
      std::string list;
      for (const std::string& path : missing) list += (list.empty() ? "" : ", ") + path;
      engine->problem(std::string(scene) + " opens without what has not arrived after " +
                      std::to_string(int(kMaxArrivalWait)) + " s: " + list);
    }
  }
}

}  // namespace kit
