#include "services/ads.hpp"

// A service that never fills: every load stays unloaded, so nothing is ever shown.

namespace ads {

struct Interstitial::State {
  std::string unit_id;
};

void initialize(const std::string&) {}

Interstitial::Interstitial(std::string unit_id) : state_(std::make_shared<State>(State{std::move(unit_id)})) {}
Interstitial::~Interstitial() = default;
void Interstitial::load(const AdRequest&) {}
bool Interstitial::loaded() const { return false; }
void Interstitial::show() {}

RewardedVideo& RewardedVideo::instance() {
  static RewardedVideo video;
  return video;
}
void RewardedVideo::load(const AdRequest&, const std::string&) {}
bool RewardedVideo::loaded() const { return false; }
void RewardedVideo::show() {}
void RewardedVideo::on_rewarded(std::function<void(const Reward&)>) {}

}  // namespace ads
