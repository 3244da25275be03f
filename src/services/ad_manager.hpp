#pragma once
// The ads script ("ADManager" in scene data): starts the ads service, requests an interstitial that nothing shows,
// and has the game's inbox listen for rewards.

#include <memory>
#include <string>

#include "engine/behaviour.hpp"
#include "services/ads.hpp"
#include "services/rewards.hpp"

namespace services {

class AdManager final : public eng::Behaviour {
 public:
  // The ads service's app identifier and the interstitial's ad unit.
  struct Ids {
    std::string app, interstitial_unit;
  };
  AdManager(ads::Service& ads, RewardInbox& rewards, Ids ids) : ads_(ads), rewards_(rewards), ids_(std::move(ids)) {}
  void start() override;

 private:
  ads::Service& ads_;
  RewardInbox& rewards_;
  Ids ids_;
  std::unique_ptr<ads::Interstitial> interstitial_;
};

}  // namespace services
