#include <gtest/gtest.h>

#include <vector>

#include "harness/harness.hpp"
#include "kit.hpp"
#include "kit/effect_lifetime.hpp"

namespace {

// An effect clone of the game's scenes goes by itself once its lifetime is over, not a frame before.
TEST(EffectLifetime, AnEffectCloneRemovesItselfAfterItsLifetime) {
  test::Harness h({.scene = "Title"});
  ASSERT_TRUE(h.inspect().scene()->templates.contains("btn_fx"));
  const eng::Obj clone = h.engine().clone(&h.inspect().scene()->templates.at("btn_fx"), {1, 2, 0});
  ASSERT_TRUE(clone);
  const int lifetime_frames = static_cast<int>(kit::EffectLifetime::kLifetime * 60);
  h.frames(lifetime_frames - 1);
  EXPECT_TRUE(clone);
  h.frames(1);
  EXPECT_FALSE(clone);
  EXPECT_EQ(h.count_named("btn_fx"), 0);
}

// Taps faster than effects end (a child mashing): past the cap of one template's effects alive at once the oldest
// goes as the next comes, each of the rest lives its whole lifetime, and another template's effects are not counted.
// The scenes' own way to clone an effect, as their taps do.
struct Effects : kit::SceneKit {
  static constexpr auto clone = &Effects::clone_fx;
  static constexpr std::size_t cap = SceneKit::kMaxLiveEffects;
};

TEST(EffectLifetime, PastTheCapTheOldestEffectGoesFirst) {
  test::Harness h({.scene = "Title"});
  kit::SceneKit& scene = kittest::kit(h);
  const eng::ObjectDef* fx = &h.inspect().scene()->templates.at("btn_fx");
  const std::size_t cap = Effects::cap, extra = 2;
  std::vector<eng::Obj> clones;
  for (std::size_t i = 0; i < cap + extra; ++i) {
    clones.push_back((scene.*Effects::clone)(fx, {float(i), 0, 0}, {}));
    ASSERT_TRUE(clones.back());
    h.frames(1);
  }
  for (std::size_t i = 0; i < clones.size(); ++i) EXPECT_EQ(bool(clones[i]), i >= extra) << "effect " << i;
  EXPECT_EQ(h.count_named("btn_fx"), int(cap));

  // Below the cap nothing is cut short: the newest ends when its lifetime is over, not a frame before.
  const int lifetime_frames = static_cast<int>(kit::EffectLifetime::kLifetime * 60);
  h.frames(lifetime_frames - 2);
  EXPECT_TRUE(clones.back());
  h.frames(1);
  EXPECT_FALSE(clones.back());
  EXPECT_EQ(h.count_named("btn_fx"), 0);
}

}  // namespace
