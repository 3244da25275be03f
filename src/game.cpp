#include "game.hpp"

#include "kit/destroy.hpp"
#include "scenes/dress_up/register.hpp"
#include "scenes/snowman/register.hpp"
#include "services/ad_manager.hpp"
#include "services/ads_service.hpp"
#include "scenes/level_select/level_select.hpp"
#include "scenes/title/title.hpp"
#include "services/music.hpp"
#include "state/game_state.hpp"

namespace game {

eng::Registry registry() {
  eng::Registry r;
  r.behaviours["destroy"] = [] { return std::make_unique<kit::destroy>(); };
  r.behaviours["Music"] = [] { return std::make_unique<Music>(); };
  r.scripts["Title"] = [] { return std::make_unique<Title>(); };
  r.scripts["LevelSelect"] = [] { return std::make_unique<LevelSelect>(); };
  r.behaviours["ADManager"] = [] { return std::make_unique<ADManager>(); };
  dress_up::register_scripts(r);
  snowman::register_scripts(r);
  return r;
}

void install(eng::Engine& engine) {
  // App start: the game state takes its initial values and the settings.
  PrincessGameManager::reset(state::Settings{});
  engine.state_dump = [] { return PrincessGameManager::dump(); };

  // A fresh ads service for every start: no loaded ads, no subscriptions, no card. On the fixed step (scripted
  // play, tests) loads are settled at once by the fill mode, so runs repeat exactly.
  ads::reset({.scripted = engine.options().fixed_step > 0,
              .report = [&engine](const char* kind, const char* action) {
                engine.trace().emit("ad", {{"kind", kind}, {"action", action}});
              },
              .now = [&engine] { return engine.time(); }});
  engine.frame_begin = [] { ads::frame(); };
  engine.overlay = [](plat::Platform& platform) { return ads::draw_card(platform); };
  engine.overlay_input = [](const plat::FrameInput&) { return ads::tap_card(); };
  engine.commands["ads"] = [](const std::vector<std::string>& args) -> std::string {
    if (args.size() != 1 || (args[0] != "ready" && args[0] != "empty")) return "expected \"ads ready\" or \"ads empty\"";
    ads::set_fill(args[0] == "ready");
    return {};
  };
  engine.commands["reward"] = [](const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "reward takes no arguments";
    ads::grant_reward();
    return {};
  };
}

}  // namespace game
