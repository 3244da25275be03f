#include <gtest/gtest.h>

#include <optional>

#include "dress_up.hpp"
#include "engine/scripted_play.hpp"

namespace {

using dress::DollCase;
using dress::kDolls;
using test::Harness;

const char* const kLocks[] = {"D_lock", "H_lock", "A_lock"};

// The groups start unlocked and nothing locks them; here all eight are locked by hand to see which one a reward
// opens, and the doll's three covers put back.
void lock_everything(Harness& h) {
  h.state().unlocked.fill(false);
  for (const char* lock : kLocks) h.obj(lock).set_active(true);
}

TEST(DressUpReward, UnlocksTheNamedGroupAndClosesTheOffer) {
  enum class For { nothing, own_group, snowman_scarves, other_doll };
  struct Case {
    const char* label;
    For group_for;
    int own_group;  // the "dress", "hair" or "acc" group it unlocks; -1: none
  } cases[] = {{"none", For::nothing, -1},
               {"dress", For::own_group, 0},
               {"hair", For::own_group, 1},
               {"acc", For::own_group, 2},
               {"scarf", For::snowman_scarves, -1},
               {"the other doll's dress", For::other_doll, -1}};
  for (const DollCase& d : kDolls) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.scene) + " " + c.label);
      Harness h({.scene = d.scene});
      dress::open(h, d);
      lock_everything(h);
      h.obj("AD-pad").set_position({0, 0, 0});
      h.obj("AD-bg").set_position({0, 0, 0});
      std::optional<state::ItemGroup> group;
      if (c.group_for == For::own_group) group = d.groups[c.own_group];
      if (c.group_for == For::snowman_scarves) group = state::ItemGroup::snowman_scarves;
      if (c.group_for == For::other_doll) group = d.other_dolls_dresses;
      h.state().reward_group = group;
      dress::grant_reward(h);
      ASSERT_TRUE(h.game().rewards().waiting());
      const std::size_t m = h.mark();
      h.frames(1);
      EXPECT_FALSE(h.game().rewards().waiting());
      EXPECT_FALSE(h.state().reward_group.has_value());
      for (int g = 0; g < 3; ++g) EXPECT_EQ(h.obj(kLocks[g]).active_self(), g != c.own_group) << kLocks[g];
      // Only the doll's named group opens: no other doll's or level's.
      for (std::size_t g = 0; g < state::kItemGroups; ++g)
        EXPECT_EQ(h.state().unlocked[g], c.own_group >= 0 && d.groups[c.own_group] == state::ItemGroup(g)) << g;
      // The offer panel closes: nothing popped it, so the arrival sound comes at once.
      EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
      h.advance(0.55);
      EXPECT_FLOAT_EQ(h.obj("AD-pad").position().y, 12.0f);
      h.advance(0.2);
      EXPECT_FLOAT_EQ(h.obj("AD-bg").position().y, 12.0f);
      EXPECT_EQ(dress::level(h).taps, kit::Taps::game);
    }
  }
}

// In the dress-up levels the panel's Close button pops without the click sound.
TEST(DressUpReward, CloseTapPopsSilentlyAndHandsTapsBackAfterNineTenths) {
  for (const DollCase& d : kDolls) {
    SCOPED_TRACE(d.scene);
    Harness h({.scene = d.scene});
    dress::open(h, d);
    // Nothing in the game opens the offer panel: opened here as scene content that locks a group would.
    auto& level = dress::level(h);
    level.show_offer();
    ASSERT_EQ(level.taps, kit::Taps::dialog);
    const std::size_t m = h.mark();
    h.tap("Close");
    const double tap = h.time();
    EXPECT_EQ(level.taps, kit::Taps::none);
    EXPECT_TRUE(h.sounds(m).empty());
    h.advance(0.1);
    EXPECT_NEAR(h.obj("Close").local_scale().x, 0.85f, 1e-3);
    h.advance(0.12);
    EXPECT_NEAR(h.time_of("sound", "clip", "Audio/PopupArrive", m) - tap, 0.2, 1.0 / 120);
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/PopupArrive"});
    h.advance(0.65);
    EXPECT_EQ(level.taps, kit::Taps::none);
    EXPECT_FLOAT_EQ(h.obj("AD-pad").position().y, 12.0f);
    h.advance(0.05);
    EXPECT_EQ(level.taps, kit::Taps::game);
    EXPECT_TRUE(level.back_enabled);
    EXPECT_FLOAT_EQ(h.obj("Close").local_scale().x, 1.0f);
  }
}

// The trace's "state" event names the reward's group as the design's readers have it: absent (JSON null) until a
// level has handled a reward, then the text "null" for good, whether or not the reward named a group.
TEST(DressUpReward, TheStateTellsNoRewardYetFromAHandledOne) {
  struct Case {
    const char* label;
    std::optional<state::ItemGroup> group;
  } cases[] = {{"a reward for a group", state::ItemGroup::elsa_dresses}, {"a reward for nothing", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Harness h({.scene = "Level1"});
    dress::open(h, kDolls[0]);
    h.game().rewards().listen(h.game().ads().video());
    std::string error;
    const auto script = eng::parse_play_script("state\nreward\nframes 1\nstate\nreward\nframes 1\nstate\n", error);
    ASSERT_TRUE(script) << error;
    h.state().reward_group = c.group;
    const std::size_t m = h.mark();
    ASSERT_EQ(eng::run_play_script(h.engine(), *script, {}).exit_code, 0);
    const std::vector<eng::Json> states = h.events("state", m);
    ASSERT_EQ(states.size(), 3u);
    const eng::Json& before = states[0]["Ad_call"];
    if (c.group) EXPECT_EQ(before, "dress");
    else EXPECT_TRUE(before.is_null());
    for (std::size_t after : {1u, 2u}) EXPECT_EQ(states[after]["Ad_call"], "null") << after;
  }
}

}  // namespace
