#pragma once
// The ads script ("ADManager" in scene data): starts the ads service, requests an interstitial that nothing shows,
// and has the game's inbox listen for rewards.

#include <memory>

#include "engine/behaviour.hpp"
#include "services/ads_service.hpp"
#include "services/rewards.hpp"
#include "state/settings.hpp"

namespace services {

class AdManager final : public eng::Behaviour {
 public:
  AdManager(ads::Service& ads, RewardInbox& rewards, const state::Settings& settings)
      : ads_(ads), rewards_(rewards), settings_(settings) {}
  void start() override;

 private:
  ads::Service& ads_;
  RewardInbox& rewards_;
  const state::Settings& settings_;
  std::unique_ptr<ads::Interstitial> interstitial_;
};

}  // namespace services
