#include "game.hpp"

#include "kit/destroy.hpp"
#include "scenes/dress_up/register.hpp"
#include "scenes/snowman/register.hpp"
#include "services/ad_manager.hpp"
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
}

}  // namespace game
