#include "services/ad_manager.hpp"

#include "engine/engine.hpp"
#include "state/game_state.hpp"

void ADManager::start() {
  ads::initialize(PrincessGameManager::APP_ID);
  RequestInterstitial();
  rewardBasedVideo = &ads::RewardedVideo::instance();
  rewardBasedVideo->on_rewarded(&ADManager::HandleVideoRewarded);
}

void ADManager::RequestInterstitial() {
  interstitialAd = std::make_unique<ads::Interstitial>(PrincessGameManager::interstitial_ID);
  interstitialAd->load(ads::AdRequest{});
}

void ADManager::Display_InterstitialAD() {
  if (interstitialAd && interstitialAd->loaded()) interstitialAd->show();
  RequestInterstitial();
}

void ADManager::RequestVideoAD() {
  rewardVideoAd = &ads::RewardedVideo::instance();
  rewardVideoAd->load(ads::AdRequest{}, PrincessGameManager::video_ID);
}

void ADManager::Display_Reward_Video() {
  if (ads::RewardedVideo::instance().loaded()) ads::RewardedVideo::instance().show();
  RequestVideoAD();
}

void ADManager::HandleVideoRewarded(const ads::Reward&) { PrincessGameManager::Rewared.store(true); }

void ADManager::HandleOnAdOpened() { engine->log("HandleAdOpened event received"); }
void ADManager::HandleOnAdClosed() { engine->log("HandleAdClosed event received"); }
void ADManager::HandleOnAdLeavingApplication() { engine->log("HandleAdLeavingApplication event received"); }
