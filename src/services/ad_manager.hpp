#pragma once
// The ads script: starts the ads service, requests an interstitial and is the one place that receives rewards.

#include <memory>

#include "engine/behaviour.hpp"
#include "services/ads.hpp"

class ADManager final : public eng::Behaviour {
 public:
  std::unique_ptr<ads::Interstitial> interstitialAd;
  ads::RewardedVideo* rewardVideoAd = nullptr;
  ads::RewardedVideo* rewardBasedVideo = nullptr;  // kept for the subscription

  void start() override;

  void Display_InterstitialAD();
  void RequestVideoAD();
  void Display_Reward_Video();
  // Runs on the ads service's thread: it only sets the one flag.
  static void HandleVideoRewarded(const ads::Reward& reward);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

 private:
  void RequestInterstitial();
};
