/*
 * Sets up ads at start; running again replaces the interstitial but keeps the one reward
 * subscription.
 */
#include "services/ad_manager.hpp"

namespace services {

void AdManager::start() {
  ads_.initialize(ids_.app);
  interstitial_ = std::make_unique<ads::Interstitial>(ads_, ids_.interstitial_unit);
  interstitial_->load(ads::AdRequest{});
  rewards_.listen(ads_.video());
}

}  // namespace services
