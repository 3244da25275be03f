/*
 * Ties the scenes to the engine and the services to the scenes. Both the registry and the list of
 * scene needs are built from one table of scenes. The factories in the registry capture the game
 * and look up its services only when called, so the registry can be built first, but attached()
 * must run before a scene script is made: it creates the ads service, the gate and the context
 * that the factories dereference. The per-frame hooks then pass drawing and input to the ads
 * service and the gate.
 */
#include "game.hpp"

#include "kit/effect_lifetime.hpp"
#include "kit/scene_names.hpp"
#include "scenes/dress_up/dress_up_level.hpp"
#include "scenes/level_select/level_select.hpp"
#include "scenes/snowman/snowman_level.hpp"
#include "scenes/title/title.hpp"
#include "services/ad_manager.hpp"
#include "services/no_fill_ads.hpp"

namespace game {

namespace {

// Every scene of the game: its name, its script, and what the script needs of its scene file.
struct Scene {
  const char* name;
  std::unique_ptr<eng::SceneScript> (*make)(kit::GameContext& game);
  kit::SceneNeeds (*needs)();
};

// The table's address is a template argument, so each instantiation is a plain function that fits
// the pointer in a scene's row. With &kElsaLevel the call becomes DressUpLevel(game, kElsaLevel);
// with no table the script gets the game alone.
template <class Script, auto... Table>
std::unique_ptr<eng::SceneScript> make(kit::GameContext& game) {
  return std::make_unique<Script>(game, *Table...);
}
template <const dress_up::DollLevel* Level>
kit::SceneNeeds doll_needs() {
  return dress_up::DressUpLevel::needs(*Level);
}

// In the scene table's order (kit/scene_names.hpp), one row for each of its scenes.
constexpr Scene kScenes[] = {
    {scenes::kTitle, make<title::Title>, title::Title::needs},
    {scenes::kLevelSelect, make<level_select::LevelSelect>, level_select::LevelSelect::needs},
    {scenes::kElsaLevel, make<dress_up::DressUpLevel, &dress_up::kElsaLevel>, doll_needs<&dress_up::kElsaLevel>},
    {scenes::kAnnaLevel, make<dress_up::DressUpLevel, &dress_up::kAnnaLevel>, doll_needs<&dress_up::kAnnaLevel>},
    {scenes::kSnowmanLevel, make<snowman::SnowmanLevel>, snowman::SnowmanLevel::needs},
};

constexpr bool follows_the_scene_table() {
  // Checked first, so that the loop cannot index past the end of a shorter scene table.
  if (std::size(kScenes) != std::size(scenes::kScenes)) return false;
  for (std::size_t i = 0; i < std::size(kScenes); ++i)
    if (std::string_view(kScenes[i].name) != scenes::kScenes[i].name) return false;
  return true;
}
static_assert(follows_the_scene_table(), "every scene of the scene table has its script here, in the table's order");

}  // namespace

std::vector<kit::SceneNeeds> scene_needs() {
  std::vector<kit::SceneNeeds> all;
  for (const Scene& s : kScenes) all.push_back(s.needs());
  return all;
}

Game::Game(state::Settings settings, ads::MakeService make_ads) : make_ads_(std::move(make_ads)) {
  state_.settings = std::move(settings);
}
Game::~Game() = default;

eng::Registry Game::registry() {
  eng::Registry r;
  for (const Scene& s : kScenes) {
    // Copies the row's function pointer; context() is evaluated when the script is made, not here.
    r.scripts[s.name] = [this, make = s.make] { return make(context()); };
    for (const std::string& sound : s.needs().sounds) r.script_clips[s.name].push_back("Audio/" + sound);
  }
  r.behaviours["destroy"] = [] { return std::make_unique<kit::EffectLifetime>(); };
  r.behaviours["Music"] = [this] { return std::make_unique<services::MusicObject>(music_); };
  r.behaviours["ADManager"] = [this] {
    return std::make_unique<services::AdManager>(
        *ads_, rewards_,
        services::AdManager::Ids{state_.settings.ads_app_id, state_.settings.interstitial_unit_id});
  };
  return r;
}

void Game::attached(eng::Engine& engine) {
  // The callbacks hold the engine by reference, so the service may call them only while the engine
  // lives.
  ads::Host host{.report = [&engine](ads::AdKind kind, const char* action) {
                    engine.trace().emit("ad", {{"kind", ads::kind_name(kind)}, {"action", action}});
                  },
                  .now = [&engine] { return engine.time(); }};
  ads_ = make_ads_ ? make_ads_(std::move(host)) : std::make_unique<ads::NoFill>(std::move(host));
  gate_.emplace(engine, state_.settings.parental_gate);
  // Comes last because it stores references to the ads service and the gate: replacing either one
  // means building the context again.
  context_.emplace(kit::GameContext{state_, music_, *ads_, rewards_, *gate_});
  // The toast in the game's dusk blue.
  engine.toast_style() = {.box = {45, 42, 110, 220}, .text = {255, 255, 255, 255}};
}

void Game::frame_begin() { ads_->frame(); }

// A shown ad covers the game whole; the grown-ups' gate is a card over the game, under an ad.
bool Game::draw_overlay(plat::Platform& platform) {
  // Drawn first so that an ad paints over it, and kept in a variable because a shown ad would cut
  // the || short and leave the gate undrawn.
  const bool gate = gate_->draw(platform);
  return ads_->draw_overlay(platform) || gate;
}

// The ad is asked first, as it lies on top: a tap it takes never reaches the gate.
bool Game::overlay_input(const plat::FrameInput& in) { return ads_->take_tap() || gate_->take_input(in); }

eng::Json Game::state_dump() { return state_.dump(rewards_.waiting()); }

std::optional<std::string> Game::command(const std::string& verb, const std::vector<std::string>& args) {
  return ads_->command(verb, args);
}

}  // namespace game
