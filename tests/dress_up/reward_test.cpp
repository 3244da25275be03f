#include <gtest/gtest.h>

#include <optional>

#include "dress_up.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

const char* const kLocks[] = {"D_lock", "H_lock", "A_lock"};

// The groups start unlocked and nothing locks them; here they are locked by hand to see which one a reward opens.
void lock_everything(Harness& h, const DollCase& d) {
  for (int g = 0; g < 3; ++g) {
    *d.unlocked[g] = false;
    h.obj(kLocks[g]).set_active(true);
  }
}

TEST(DressUpReward, UnlocksTheNamedGroupAndClosesTheOffer) {
  struct Case {
    std::optional<std::string> ad_call;
    int group;  // -1: none
  } cases[] = {{std::nullopt, -1}, {"null", -1}, {"dress", 0}, {"hair", 1}, {"acc", 2}, {"scarf", -1}};
  for (const DollCase& d : kDolls) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.scene) + " " + c.ad_call.value_or("(absent)"));
      Harness h({.scene = d.scene});
      dress::open(h, d);
      lock_everything(h, d);
      h.obj("AD-pad").set_position({0, 0, 0});
      h.obj("AD-bg").set_position({0, 0, 0});
      PrincessGameManager::Ad_call = c.ad_call;
      PrincessGameManager::Rewared = true;
      const std::size_t m = h.mark();
      h.frames(1);
      EXPECT_FALSE(PrincessGameManager::Rewared);
      EXPECT_EQ(PrincessGameManager::Ad_call, std::optional<std::string>("null"));
      for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(*d.unlocked[g], g == c.group) << kLocks[g];
        EXPECT_EQ(h.obj(kLocks[g]).active_self(), g != c.group) << kLocks[g];
      }
      // The offer panel closes: nothing popped it, so the arrival sound comes at once.
      EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
      h.advance(0.55);
      EXPECT_FLOAT_EQ(h.obj("AD-pad").position().y, 12.0f);
      h.advance(0.2);
      EXPECT_FLOAT_EQ(h.obj("AD-bg").position().y, 12.0f);
      EXPECT_TRUE(dress::level(h).canclick);
    }
  }
}

// In the dress-up levels the panel's Close button pops without the click sound.
TEST(DressUpReward, CloseTapPopsSilentlyAndHandsTapsBackAfterNineTenths) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    // As if the offer panel were open: nothing in the game opens it.
    auto& level = dress::level(h);
    level.canclick = false;
    level.ADD_click = true;
    h.obj("AD-pad").set_position({0, 0, 0});
    const std::size_t m = h.mark();
    h.tap("Close");
    const double tap = h.time();
    EXPECT_FALSE(level.ADD_click);
    EXPECT_TRUE(h.sounds(m).empty());
    h.advance(0.1);
    EXPECT_NEAR(h.obj("Close").local_scale().x, 0.85f, 1e-3);
    h.advance(0.12);
    EXPECT_NEAR(h.time_of("sound", "clip", "Audio/PopupArrive", m) - tap, 0.2, 1.0 / 120);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
    h.advance(0.65);
    EXPECT_FALSE(level.canclick);
    EXPECT_FLOAT_EQ(h.obj("AD-pad").position().y, 12.0f);
    h.advance(0.05);
    EXPECT_TRUE(level.canclick);
    EXPECT_TRUE(level.Can_Exit);
    EXPECT_FLOAT_EQ(h.obj("Close").local_scale().x, 1.0f);
  }
}

}  // namespace
