#pragma once
// The ads service the game talks to, in the shape of a mobile ads SDK: interstitials, one shared rewarded video and
// its reward event. Requests are always empty: no keywords, no targeting, nothing about the player.
//
// `Service` is what an ads network gives. The game's own is `NoFill` (no_fill_ads.hpp): no network is wired in, so
// nothing ever fills. A main may hand the game another at boot (`MakeService`).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace ads {

enum class AdKind { interstitial, video };
const char* kind_name(AdKind kind);  // "interstitial", "video"

struct AdRequest {};

struct Reward {
  std::string type;
};

// Whether an ad object holds a loaded ad. A load may finish after its ad object went, so the service shares it.
using Slot = std::shared_ptr<bool>;

// What a service is given: where its ad events go, on the main thread (actions "request", "loaded", "failed",
// "show", "reward", "closed"), and the game's time in seconds.
struct Host {
  std::function<void(AdKind kind, const char* action)> report;
  std::function<double()> now;
};

class Service;

class Interstitial {
 public:
  Interstitial(Service& service, std::string unit_id) : service_(service), unit_id_(std::move(unit_id)) {}
  void load(const AdRequest& request);  // returns at once; loading goes on in the background
  bool loaded() const { return *slot_; }
  void show();  // returns at once; the ad covers the game

 private:
  Service& service_;
  std::string unit_id_;
  Slot slot_ = std::make_shared<bool>(false);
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

// The service's one rewarded-video object. It holds at most one loaded video, across scenes, until it is shown.
class RewardedVideo {
 public:
  explicit RewardedVideo(Service& service) : service_(service) {}
  void load(const AdRequest& request, const std::string& unit_id);
  bool loaded() const { return *slot_; }
  void show();
  // Raised where the service's listener runs (its own thread, where it has one) when a shown video has earned its
  // reward, until the subscription goes.
  [[nodiscard]] Subscription on_rewarded(std::function<void(const Reward&)> handler);

 private:
  Service& service_;
  Slot slot_ = std::make_shared<bool>(false);
};

class Service {
 public:
  Service() = default;
  virtual ~Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  virtual void initialize(const std::string& app_id) = 0;
  // Starts loading an ad of the unit into the slot and returns at once. A failed load leaves the slot as it was.
  virtual void load(AdKind kind, const std::string& unit_id, const Slot& slot) = 0;
  // Shows the slot's ad over the game if it holds one (a loaded ad shows once); returns at once.
  virtual void show(AdKind kind, const Slot& slot) = 0;
  // The shared video's reward event.
  virtual std::uint64_t subscribe(std::function<void(const Reward&)> handler) = 0;
  virtual void unsubscribe(std::uint64_t id) = 0;

  // Main thread, at the start of every frame: what finished since the last one.
  virtual void frame() = 0;
  // What the service draws over the game (false: nothing), and whether it takes this frame's tap.
  virtual bool draw_overlay(plat::Platform& platform) = 0;
  virtual bool take_tap() = 0;
  // A play script's command for the service ("ads", "reward"): none when it has no such command, else why it could
  // not be carried out ("" when it was).
  virtual std::optional<std::string> command(const std::string& verb, const std::vector<std::string>& args) = 0;

  // The one rewarded-video object, the same for the whole run.
  RewardedVideo& video() { return video_; }

 private:
  RewardedVideo video_{*this};
};

// How a main hands the game a service of its choice; the game calls it with its host once the engine is there.
using MakeService = std::function<std::unique_ptr<Service>(Host host)>;

}  // namespace ads
