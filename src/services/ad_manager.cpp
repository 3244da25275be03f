#include "services/ad_manager.hpp"

namespace services {

void AdManager::start() {
  ads_.initialize(settings_.APP_ID);
  interstitial_ = std::make_unique<ads::Interstitial>(ads_, settings_.interstitial_ID);
  interstitial_->load(ads::AdRequest{});
  rewards_.listen(ads_.video());
}

}  // namespace services
