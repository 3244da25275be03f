#pragma once
// What every scene script reaches of the game: its state and its services, owned by the game for the whole run.

#include "kit/parental_gate.hpp"
#include "services/ads.hpp"
#include "services/music.hpp"
#include "services/rewards.hpp"
#include "state/game_state.hpp"

namespace kit {

struct GameContext {
  state::GameState& state;
  services::Music& music;
  ads::Service& ads;
  services::RewardInbox& rewards;
  ParentalGate& gate;  // before the link buttons' addresses
};

}  // namespace kit
