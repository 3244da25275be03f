#pragma once
// Rewards from wherever the ads service's listener runs (a thread of its own, where it has one), handed to the main
// thread once: the service's handler only sets a flag, and the level that takes it clears it.

#include <atomic>
#include <optional>

#include "services/ads.hpp"

namespace services {

class RewardInbox {
 public:
  // Subscribes once; the subscription ends with the inbox.
  void listen(ads::RewardedVideo& video) {
    if (!subscription_) subscription_ = video.on_rewarded([this](const ads::Reward&) { arrived_.store(true); });
  }
  // True once for each reward that arrived.
  bool take() { return arrived_.exchange(false); }
  bool waiting() const { return arrived_.load(); }

 private:
  std::atomic<bool> arrived_ = false;
  std::optional<ads::Subscription> subscription_;
};

}  // namespace services
