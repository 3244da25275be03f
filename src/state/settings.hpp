#pragma once
#include <string>

namespace state {

// The game's configuration, fixed before the first scene starts. The identifiers belong to our own simulated ads
// service; no settings file exists.
struct Settings {
  std::string facebook = "https://quellory.example/social";
  std::string play_store = "https://quellory.example/store/developer";
  // The ads service's identifiers: the app's, and the ad units of the interstitial and the rewarded video.
  std::string ads_app_id = "sim-app-winter-dress-up";
  std::string interstitial_unit_id = "sim-interstitial-test";
  std::string rewarded_video_unit_id = "sim-rewarded-test";
  // A grown-up answers a question before a link leaves the game; off, links open at once (scripted checks).
  bool parental_gate = true;
};

}  // namespace state
