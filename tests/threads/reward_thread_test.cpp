// The ads service's own thread against the main thread; the sanitizer build runs these.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness/harness.hpp"
#include "kit/unlock_panel.hpp"
#include "services/ads.hpp"
#include "services/ads_service.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;
using namespace std::chrono_literals;

kit::RewardedLevel& level(Harness& h) { return *static_cast<kit::RewardedLevel*>(h.engine().script()); }

void enter(Harness& h, const std::string& scene) {
  h.engine().load_scene(scene);
  h.frames(1);
}

TEST(RewardThread, TheRewardArrivesFromTheServiceThreadBeforeTheCommandReturns) {
  Harness h;  // the title starts the ads script, which subscribes the game's handler
  std::thread::id raised_on;
  int calls = 0;
  ads::RewardedVideo::instance().on_rewarded([&](const ads::Reward&) {
    raised_on = std::this_thread::get_id();
    ++calls;
  });
  const std::string error = h.engine().commands.at("reward")({});
  ASSERT_EQ(error, "");
  EXPECT_EQ(calls, 1);
  EXPECT_NE(raised_on, std::thread::id());
  EXPECT_NE(raised_on, std::this_thread::get_id());
  EXPECT_TRUE(PrincessGameManager::Rewared.load());

  enter(h, "Level3");
  const std::size_t m = h.mark();
  h.frames(1);
  EXPECT_FALSE(PrincessGameManager::Rewared.load());
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
}

// As in the window: loads fill on the service thread after a delay while the main thread runs frames.
TEST(RewardThread, BackgroundLoadsAndTheVideosRewardReachTheLevel) {
  Harness h;
  ads::reset({.scripted = false,
              .fill_delay = 0.02,
              .report = [&h](const char* kind, const char* action) {
                h.engine().trace().emit("ad", {{"kind", kind}, {"action", action}});
              },
              .now = [&h] { return h.engine().time(); }});
  enter(h, "Title");  // subscribes again on the new service
  enter(h, "Level3");
  h.advance(2.1);

  kit::RewardedLevel& l = level(h);
  l.Display_Reward_Video();  // as a "watch" tap does: nothing loaded yet, so it asks for one
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!ads::RewardedVideo::instance().loaded() && std::chrono::steady_clock::now() < give_up) {
    h.frames(1);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(ads::RewardedVideo::instance().loaded());
  const std::size_t m = h.mark();
  h.frames(1);  // the main thread reports what finished in the background
  l.Display_Reward_Video();
  EXPECT_TRUE(ads::card_showing());
  h.advance(5);  // the video runs to its end: the reward comes from the service thread
  EXPECT_FALSE(ads::card_showing());
  EXPECT_FALSE(PrincessGameManager::Rewared.load()) << "handled by the level in the frame it came";
  bool rewarded = false, closed = false;
  for (const auto& e : h.events("ad", m)) {
    rewarded |= e["action"] == "reward";
    closed |= e["action"] == "closed";
  }
  EXPECT_TRUE(rewarded);
  EXPECT_TRUE(closed);
  EXPECT_EQ(PrincessGameManager::Ad_call, "null");
}

TEST(RewardThread, AServiceWaitingOnASlowLoadStopsAtOnce) {
  ads::reset({.scripted = false, .fill_delay = 60});
  ads::Interstitial ad("slow");
  ad.load({});
  const auto before = std::chrono::steady_clock::now();
  ads::reset({});  // joins the old service thread
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_FALSE(ad.loaded());
}

}  // namespace
