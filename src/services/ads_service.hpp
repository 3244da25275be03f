#pragma once
// Our own simulated ads service behind ads.hpp, owned by the game, and the controls the game's shell needs: choose
// whether scripted loads fill, grant a reward, run its per-frame work, show its card.
//
// One service thread takes the jobs (loads, rewards) from a queue and is joined when the service goes. The main
// thread only reads atomics it writes; the handlers of the reward event run on the service thread. No network, and
// nothing about the player is collected.

#include <functional>
#include <string>

#include "platform/platform.hpp"
#include "services/ads.hpp"

namespace ads {

struct ServiceOptions {
  // Scripted play and tests: a load is settled on the service thread by the fill mode before load() returns, so
  // runs repeat exactly. Otherwise (the window) a load fills on the service thread after fill_delay seconds.
  bool scripted = true;
  double fill_delay = 1.0;
  // Main thread only: an ad event for the trace (kind "interstitial" or "video"; action "request", "loaded",
  // "failed", "show", "reward" or "closed").
  std::function<void(const char* kind, const char* action)> report;
  // Game time in seconds: the card's countdown.
  std::function<double()> now;
};

class Service {
 public:
  // Starts the service thread; the destructor joins it.
  explicit Service(ServiceOptions options);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Our service needs no application identifier: nothing is sent anywhere.
  void initialize(const std::string& app_id);
  RewardedVideo& video() { return video_; }

  // Scripted loads from now on fill (ads ready) or fail (ads empty). Starts out failing.
  void set_fill(bool fills);
  // Grants a reward on the service thread, as when a video has been watched. Returns once every handler has run,
  // so the next frame sees the reward.
  void grant_reward();
  // Main thread, at the start of every frame: reports loads that finished in the background and closes a card
  // whose time is up (a video that ran to its end grants its reward first).
  void frame();

  // The ad card over the game: drawn while an ad shows (true while it covers the game); a tap closes it.
  bool draw_card(plat::Platform& platform);
  bool tap_card();
  bool card_showing() const;

  struct Impl;

 private:
  friend class Interstitial;
  friend class RewardedVideo;
  friend class Subscription;
  std::unique_ptr<Impl> impl_;
  RewardedVideo video_{*this};
};

}  // namespace ads
