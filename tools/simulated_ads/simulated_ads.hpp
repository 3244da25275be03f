#pragma once
// A stand-in ads network for the tests, scripted play and the --ads flag, never the game's own: loads fill or fail
// as it is told, a shown ad is a card over the game with a countdown (ad_card.hpp), and a video watched to its end
// grants its reward. Nothing is sent anywhere, and nothing about the player is collected.
//
// The reward's handlers run where the maker says the SDK's listener runs (a thread of its own on the desktop,
// inline in the browser); everything else runs on the main thread.

#include <functional>
#include <string>
#include <vector>

#include "ad_card.hpp"
#include "services/ads.hpp"

namespace ads {

struct SimulatedOptions {
  // Loads fill ("ads ready") or fail ("ads empty") until a play script's "ads" says otherwise.
  bool fills = false;
  // 0: a load is settled before it returns, so that runs repeat exactly (tests, scripted play). Else it settles in
  // the first frame that many seconds of game time later (a window).
  double fill_delay = 0;
  // Runs the reward's handlers where the SDK's listener would and returns once they have run.
  std::function<void(const std::function<void()>& handlers)> listener;
};

// A listener on a thread of its own, joined before it returns (platforms with threads), or on the calling thread.
void listen_on_own_thread(const std::function<void()>& handlers);
void listen_inline(const std::function<void()>& handlers);

class Simulated final : public Service {
 public:
  Simulated(Host host, SimulatedOptions options) : host_(std::move(host)), options_(std::move(options)) {}

  void initialize(const std::string&) override {}  // nothing is sent anywhere: no application identifier needed
  void load(AdKind kind, const std::string& unit_id, const Slot& slot) override;
  void show(AdKind kind, const Slot& slot) override;
  std::uint64_t subscribe(std::function<void(const Reward&)> handler) override;
  void unsubscribe(std::uint64_t id) override;
  // Settles the loads that are due and closes a card whose time is up (a video that ran to its end grants its
  // reward first).
  void frame() override;
  bool draw_overlay(plat::Platform& platform) override { return card_.draw(platform, now()); }
  // A tap closes the card early.
  bool take_tap() override;
  // "ads ready|empty" and "reward".
  std::optional<std::string> command(const std::string& verb, const std::vector<std::string>& args) override;

  void set_fill(bool fills) { options_.fills = fills; }
  // Grants a reward, as when a video has been watched; returns once every handler has run, so that the next frame
  // sees it.
  void grant_reward();
  bool card_showing() const { return card_.showing(); }

 private:
  struct Pending {
    double due;
    AdKind kind;
    Slot slot;  // shared: an ad dropped while it loads is settled harmlessly
    bool fills;
  };
  void settle(const Pending& load);
  void report(AdKind kind, const char* action) {
    if (host_.report) host_.report(kind, action);
  }
  double now() const { return host_.now ? host_.now() : 0.0; }

  Host host_;
  SimulatedOptions options_;
  AdCard card_;
  std::vector<Pending> pending_;
  // Touched on the listener's thread only while the main thread waits for it in grant_reward.
  std::vector<std::pair<std::uint64_t, std::function<void(const Reward&)>>> handlers_;
  std::uint64_t last_handler_ = 0;
};

}  // namespace ads
