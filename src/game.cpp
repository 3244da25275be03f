#include "game.hpp"

#include "kit/destroy.hpp"
#include "kit/scene_names.hpp"
#include "scenes/dress_up/dress_up_level.hpp"
#include "scenes/level_select/level_select.hpp"
#include "scenes/snowman/level3.hpp"
#include "scenes/title/title.hpp"
#include "services/ad_manager.hpp"

namespace game {

namespace {
// A scene script made with the game's context and any further arguments (a doll's table).
template <typename Script, typename... Args>
eng::ScriptFactory script(Game& game, const Args&... args) {
  return [&game, &args...] { return std::make_unique<Script>(game.context(), args...); };
}
}  // namespace

std::vector<kit::SceneNeeds> scene_needs() {
  return {title::Title::needs(), level_select::LevelSelect::needs(),
          dress_up::DressUpLevel::needs(scenes::kElsaLevel, dress_up::kElsa),
          dress_up::DressUpLevel::needs(scenes::kAnnaLevel, dress_up::kAnna), snowman::SnowmanLevel::needs()};
}

Game::Game(state::Settings settings) { state_.settings = std::move(settings); }
Game::~Game() = default;

eng::Registry Game::registry() {
  eng::Registry r;
  r.scripts[scenes::kTitle] = script<title::Title>(*this);
  r.scripts[scenes::kLevelSelect] = script<level_select::LevelSelect>(*this);
  r.scripts[scenes::kElsaLevel] = script<dress_up::DressUpLevel>(*this, dress_up::kElsa);
  r.scripts[scenes::kAnnaLevel] = script<dress_up::DressUpLevel>(*this, dress_up::kAnna);
  r.scripts[scenes::kSnowmanLevel] = script<snowman::SnowmanLevel>(*this);
  r.behaviours["destroy"] = [] { return std::make_unique<kit::destroy>(); };
  r.behaviours["Music"] = [this] { return std::make_unique<services::MusicObject>(music_); };
  r.behaviours["ADManager"] = [this] {
    return std::make_unique<services::AdManager>(*ads_, rewards_, state_.settings);
  };
  return r;
}

void Game::attach(eng::Engine& engine) {
  // On the fixed step (scripted play, tests) loads are settled at once by the fill mode, so runs repeat exactly.
  ads_ = std::make_unique<ads::Service>(ads::ServiceOptions{
      .scripted = engine.options().fixed_step > 0,
      .report = [&engine](const char* kind, const char* action) {
        engine.trace().emit("ad", {{"kind", kind}, {"action", action}});
      },
      .now = [&engine] { return engine.time(); }});
  context_.emplace(kit::GameContext{state_, music_, *ads_, rewards_});

  engine.state_dump = [this] { return state_.dump(rewards_.waiting()); };
  engine.frame_begin = [this] { ads_->frame(); };
  engine.overlay = [this](plat::Platform& platform) { return ads_->draw_card(platform); };
  engine.overlay_input = [this](const plat::FrameInput&) { return ads_->tap_card(); };
  engine.commands["ads"] = [this](const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1 || (args[0] != "ready" && args[0] != "empty")) return "expected \"ads ready\" or \"ads empty\"";
    ads_->set_fill(args[0] == "ready");
    return {};
  };
  engine.commands["reward"] = [this](const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "reward takes no arguments";
    ads_->grant_reward();
    return {};
  };
}

}  // namespace game
