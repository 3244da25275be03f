#pragma once
// The ads service the game talks to: interstitials and one shared rewarded video, in the shape of a mobile ads SDK.
// Requests are always empty: no keywords, no targeting, nothing about the player.

#include <functional>
#include <memory>
#include <string>

namespace ads {

struct AdRequest {};

struct Reward {
  std::string type;
  double amount = 0;
};

void initialize(const std::string& app_id);

class Interstitial {
 public:
  explicit Interstitial(std::string unit_id);
  ~Interstitial();
  void load(const AdRequest& request);  // returns at once; loading goes on in the background
  bool loaded() const;
  void show();  // returns at once; the ad covers the game

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The one rewarded-video object of the run.
class RewardedVideo {
 public:
  static RewardedVideo& instance();
  void load(const AdRequest& request, const std::string& unit_id);
  bool loaded() const;
  void show();
  // Raised on the service's own thread when a shown video has earned its reward.
  void on_rewarded(std::function<void(const Reward&)> handler);

 private:
  RewardedVideo() = default;
};

}  // namespace ads
