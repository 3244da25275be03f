#pragma once
// The ads service the game talks to: interstitials and one shared rewarded video, in the shape of a mobile ads SDK.
// Requests are always empty: no keywords, no targeting, nothing about the player.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ads {

class Service;

struct AdRequest {};

struct Reward {
  std::string type;
  double amount = 0;
};

class Interstitial {
 public:
  Interstitial(Service& service, std::string unit_id);
  ~Interstitial();
  void load(const AdRequest& request);  // returns at once; loading goes on in the background
  bool loaded() const;
  void show();  // returns at once; the ad covers the game

 private:
  struct State;
  Service& service_;
  std::shared_ptr<State> state_;
};

// Ends a reward subscription when it goes.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Service* service, std::uint64_t id) : service_(service), id_(id) {}
  Subscription(Subscription&& o) noexcept : service_(std::exchange(o.service_, nullptr)), id_(o.id_) {}
  Subscription& operator=(Subscription&& o) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

 private:
  Service* service_ = nullptr;
  std::uint64_t id_ = 0;
};

// The service's one rewarded-video object.
class RewardedVideo {
 public:
  explicit RewardedVideo(Service& service) : service_(service) {}
  void load(const AdRequest& request, const std::string& unit_id);
  bool loaded() const;
  void show();
  // Raised on the service's own thread when a shown video has earned its reward, until the subscription goes.
  [[nodiscard]] Subscription on_rewarded(std::function<void(const Reward&)> handler);

 private:
  Service& service_;
};

}  // namespace ads
