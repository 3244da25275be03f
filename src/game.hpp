#pragma once
// The game on top of the engine: it owns the game state and the services for the whole run, gives the engine its
// scene scripts and behaviours by name, and adds its hooks (state for the trace, what the ads service draws over the
// game, the ads service's scripted-play commands).
//
// Adding a scene: its script under src/scenes/NAME/, its row in the scene table (kit/scene_names.hpp), its script's
// row in game.cpp (the build fails until the two agree), and its file in assets/scenes/.

#include <memory>
#include <optional>

#include "engine/engine.hpp"
#include "kit/context.hpp"
#include "kit/scene_needs.hpp"

namespace game {

// What every scene script needs of its scene file, from the scripts' own tables (the content checker reads it).
std::vector<kit::SceneNeeds> scene_needs();

class Game final : public eng::GameHooks {
 public:
  // The ads service is the game's own (no ads network: nothing fills) unless a main hands in another.
  explicit Game(state::Settings settings = {}, ads::MakeService make_ads = {});
  ~Game() override;

  // The factories hold this game: it must outlive the engine that uses them.
  eng::Registry registry();

  // The engine's hooks. Attached: starts the ads service and gives the toast the game's look.
  void attached(eng::Engine& engine) override;
  void frame_begin() override;
  bool draw_overlay(plat::Platform& platform) override;
  bool overlay_input(const plat::FrameInput& input) override;
  eng::Json state_dump() override;
  std::optional<std::string> command(const std::string& verb, const std::vector<std::string>& args) override;

  state::GameState& state() { return state_; }
  ads::Service& ads() { return *ads_; }
  services::RewardInbox& rewards() { return rewards_; }
  kit::GameContext& context() { return *context_; }
  kit::ParentalGate& gate() { return *gate_; }

 private:
  state::GameState state_;
  services::Music music_;
  ads::MakeService make_ads_;
  std::unique_ptr<ads::Service> ads_;
  // After the service: its subscription ends before the service goes.
  services::RewardInbox rewards_;
  std::optional<kit::ParentalGate> gate_;
  std::optional<kit::GameContext> context_;
};

}  // namespace game
