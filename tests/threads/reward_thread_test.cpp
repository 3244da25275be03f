// The stand-in ads network's reward listener on its own thread against the main thread; the sanitizer build runs
// these.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/scripted_play.hpp"
#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "engine/engine_testing.hpp"
#include "harness/harness.hpp"
#include "kit/unlock_panel.hpp"
#include "services/ads.hpp"
#include "simulated_ads.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;
using namespace std::chrono_literals;
using state::ItemGroup;

TEST(RewardThread, TheRewardArrivesFromTheServiceThreadBeforeTheCommandReturns) {
  Harness h;  // the title starts the ads script, which has the game listen for rewards
  std::thread::id raised_on;
  int calls = 0;
  {
    const ads::Subscription subscription = h.game().ads().video().on_rewarded([&](const ads::Reward&) {
      raised_on = std::this_thread::get_id();
      ++calls;
    });
    const std::string error = h.game().command("reward", {}).value_or("no such command");
    ASSERT_EQ(error, "");
    EXPECT_EQ(calls, 1);
    EXPECT_NE(raised_on, std::thread::id());
    EXPECT_NE(raised_on, std::this_thread::get_id());
    EXPECT_TRUE(h.game().rewards().waiting());
  }
  // A subscription that went hears no more rewards; the game's own still does.
  EXPECT_TRUE(h.game().rewards().take());
  h.ads().grant_reward();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(h.game().rewards().waiting());

  h.state().reward_group = ItemGroup::snowman_hats;
  h.engine().load_scene("Level3");
  h.frames(1);
  const std::size_t m = h.mark();
  h.frames(1);
  EXPECT_FALSE(h.game().rewards().waiting());
  EXPECT_EQ(h.state().reward_group, std::nullopt);
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
}

// The game as in a window with --ads ready: no fixed step, so the stand-in network's loads settle one second of
// game time after a request while the main thread runs frames, and rewards come from its listener's thread.
struct RewardThreadInAWindow : ::testing::Test {
  std::unique_ptr<game::App> app;
  eng::Engine* engine = nullptr;  // the app's
  ads::Simulated* ads = nullptr;  // the app's

  void SetUp() override {
    eng::EngineOptions options;
    options.assets = GAME_ASSET_DIR;
    options.fixed_step = 0;
    std::string error;
    app = game::boot({.platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{640, 360, false, ""}),
                      .jobs = std::make_unique<eng::ThreadJobs>(),
                      .engine = std::move(options),
                      .ads =
                          [this](ads::Host host) {
                            auto service = std::make_unique<ads::Simulated>(
                                std::move(host), ads::SimulatedOptions{.fills = true,
                                                                       .fill_delay = 1.0,
                                                                       .listener = ads::listen_on_own_thread});
                            ads = service.get();
                            return service;
                          }},
                     error);
    ASSERT_TRUE(app) << error;
    engine = app->engine.get();
  }

  void frames(int n, plat::FrameInput input = {}) {
    input.dt = 1.0 / 60;
    for (int i = 0; i < n; ++i) engine->step(input);
  }
  void advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
  void tap(const std::string& name) {
    std::string error;
    const eng::Obj target = eng::resolve_tap_target(*engine, name, error);
    ASSERT_TRUE(target) << error;
    const eng::Rect r = engine->world().collider_rect(target);
    const eng::Vec2 p = engine->camera().to_screen({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0});
    frames(1, {.pointer_pressed = true, .pointer_x = p.x, .pointer_y = p.y});
  }
  kit::RewardedLevel& level() { return *static_cast<kit::RewardedLevel*>(eng::testing::EngineView(*engine).script()); }
  // The rewarded video's ad events (the title's interstitial loads in the background too).
  std::vector<std::string> ad_actions(std::size_t since) const {
    std::vector<std::string> out;
    for (std::size_t i = since; i < app->trace.events().size(); ++i) {
      const eng::Json& e = app->trace.events()[i];
      if (e["event"] == "ad" && e["kind"] == "video") out.push_back(e["action"].get<std::string>());
    }
    return out;
  }
};

TEST_F(RewardThreadInAWindow, BackgroundLoadsAndTheVideosRewardReachTheLevel) {
  app->game.state().is_unlocked(ItemGroup::snowman_hats) = false;
  app->game.state().reward_group = ItemGroup::snowman_hats;
  engine->load_scene("Level3");
  frames(1);
  advance(2.1);
  ASSERT_TRUE(engine->world().find("H_lock").active_self());

  level().show_offer();
  tap("watch");  // nothing loaded yet, so half a second later it asks for one
  advance(0.5);
  // Marked before the wait: a frame of the wait may already report the load.
  const std::size_t m = app->trace.events().size();
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!app->game.ads().video().loaded() && std::chrono::steady_clock::now() < give_up) {
    frames(1);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(app->game.ads().video().loaded());
  frames(1);  // the main thread reports what finished in the background
  EXPECT_EQ(ad_actions(m), std::vector<std::string>{"loaded"});
  tap("watch");
  advance(0.5);
  EXPECT_TRUE(ads->card_showing());
  advance(5);  // the video runs to its end: the reward comes from the listener's thread
  EXPECT_FALSE(ads->card_showing());
  EXPECT_FALSE(app->game.rewards().waiting()) << "taken by the level in the frame it came";
  const auto actions = ad_actions(m);
  EXPECT_NE(std::find(actions.begin(), actions.end(), "reward"), actions.end());
  EXPECT_NE(std::find(actions.begin(), actions.end(), "closed"), actions.end());
  EXPECT_FALSE(engine->world().find("H_lock").active_self());
  EXPECT_TRUE(app->game.state().is_unlocked(ItemGroup::snowman_hats));
  EXPECT_EQ(app->game.state().reward_group, std::nullopt);
}

// A window's loads settle in the first frame a second of game time after their request, in the order asked; an ad
// dropped while it loads is settled harmlessly, and a service dropped with loads on their way goes quietly.
TEST(RewardThread, AWindowsLoadsSettleASecondLaterAndMayOutliveTheirAds) {
  double now = 0;
  std::vector<std::string> events;
  std::optional<ads::Simulated> service(
      std::in_place,
      ads::Host{.report = [&](ads::AdKind kind, const char* action) {
                  events.push_back(std::string(ads::kind_name(kind)) + " " + action);
                },
                .now = [&] { return now; }},
      ads::SimulatedOptions{.fills = true, .fill_delay = 1.0, .listener = ads::listen_on_own_thread});
  auto dropped = std::make_unique<ads::Interstitial>(*service, "dropped");
  dropped->load({});
  now = 0.5;
  ads::Interstitial kept(*service, "kept");
  kept.load({});
  dropped.reset();
  now = 1.0;
  service->frame();
  EXPECT_FALSE(kept.loaded());
  now = 1.5;
  service->frame();
  EXPECT_TRUE(kept.loaded());
  EXPECT_EQ(events, (std::vector<std::string>{"interstitial request", "interstitial request", "interstitial loaded",
                                              "interstitial loaded"}));
  ads::Interstitial late(*service, "late");
  late.load({});
  service.reset();
  EXPECT_FALSE(late.loaded());
}

}  // namespace
