#include <gtest/gtest.h>

#include "harness/harness.hpp"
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

}  // namespace
