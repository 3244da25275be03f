#pragma once
#include <string>

namespace state {

// The game's configuration, fixed before the first scene starts. The identifiers belong to our own simulated ads
// service; no settings file exists.
struct Settings {
  std::string facebook = "https://quellory.example/social";
  std::string play_store = "https://quellory.example/store/developer";
  std::string APP_ID = "sim-app-winter-dress-up";
  std::string interstitial_ID = "sim-interstitial-test";
  std::string video_ID = "sim-rewarded-test";
  // A grown-up answers a question before a link leaves the game; off, links open at once (scripted checks).
  bool parental_gate = true;
};

}  // namespace state
