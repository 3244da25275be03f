// Chains of awaited sequences as long as a scene could never write: each ending goes on in the pass in which it
// ends, in order, and the stack stays as deep as one resumption however long the chain is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sequence.hpp"

namespace {

// Where the stack is, in a function that cannot be inlined into the coroutine that calls it.
[[gnu::noinline]] std::uintptr_t stack_here() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

struct Runs {
  eng::GameClock clock;
  eng::SequenceRunner runner{clock};
  std::uint64_t frame = 0;
  std::uintptr_t lowest = UINTPTR_MAX, highest = 0;

  void pass() {
    ++frame;
    clock.set(static_cast<double>(frame) / 60.0, frame);
    runner.run_due();
  }
  void note_stack() {
    const std::uintptr_t at = stack_here();
    lowest = std::min(lowest, at);
    highest = std::max(highest, at);
  }
  std::uintptr_t stack_spread() const { return highest - lowest; }
};

// A chain `depth` deep, built one level a frame, whose innermost waits for `release`; every level notes the frame
// and the stack when it goes on after the one it awaited.
eng::Sequence level(Runs& r, int k, int depth, const bool& release, std::vector<std::uint64_t>& ended) {
  co_await r.runner.wait(0);
  if (k < depth) co_await level(r, k + 1, depth, release, ended);
  else co_await eng::wait_until([&release] { return release; });
  r.note_stack();
  ended.push_back(r.frame);
}

TEST(Sequences, AChainOfTensOfThousandsOfAwaitsEndsInOnePassOnAFlatStack) {
  constexpr int kDepth = 20000;
  Runs r;
  bool release = false;
  std::vector<std::uint64_t> ended;
  const eng::SequenceHandle handle = r.runner.start(level(r, 0, kDepth, release, ended));
  for (int i = 0; i <= kDepth + 1; ++i) r.pass();
  ASSERT_TRUE(ended.empty());
  ASSERT_TRUE(handle.running());
  release = true;
  r.pass();
  ASSERT_EQ(ended.size(), static_cast<std::size_t>(kDepth + 1));
  EXPECT_EQ(ended.front(), r.frame);
  EXPECT_EQ(ended.back(), r.frame);
  EXPECT_FALSE(handle.running());
  // Nested resumptions would take tens of bytes a level, a megabyte here; one resumption takes a few hundred.
  EXPECT_LT(r.stack_spread(), 4096u);
}

// One level of a chain that waits again after its inner one ended: the ending stops there, and the next passes
// resume that level, not one that has gone.
TEST(Sequences, AnEndingStopsAtTheFirstLevelThatWaitsAgain) {
  Runs r;
  std::vector<std::string> log;
  auto inner = [&]() -> eng::Sequence {
    co_await r.runner.wait(0);
    log.push_back("inner " + std::to_string(r.frame));
  };
  auto middle = [&]() -> eng::Sequence {
    co_await inner();
    log.push_back("middle " + std::to_string(r.frame));
    co_await r.runner.wait(2.0 / 60.0);
    log.push_back("middle again " + std::to_string(r.frame));
  };
  auto outer = [&]() -> eng::Sequence {
    co_await middle();
    log.push_back("outer " + std::to_string(r.frame));
  };
  r.runner.start(outer());
  for (int i = 0; i < 5; ++i) r.pass();
  EXPECT_EQ(log, (std::vector<std::string>{"inner 1", "middle 1", "middle again 3", "outer 3"}));
}

// A hundred thousand awaits in one pass, each of a sequence that ends as soon as it is made, after one that ended
// on being resumed: all in the same pass, on a flat stack.
TEST(Sequences, AHundredThousandImmediateEndingsAfterAResumedOneStayInOnePass) {
  constexpr int kCount = 100000;
  Runs r;
  bool open = false;
  int done = 0;
  std::uint64_t last_frame = 0;
  auto gate = [&]() -> eng::Sequence {
    co_await eng::wait_until([&open] { return open; });
    r.note_stack();
  };
  auto outer = [&]() -> eng::Sequence {
    for (int i = 0; i < kCount; ++i) {
      co_await gate();
      r.note_stack();
      ++done;
    }
    last_frame = r.frame;
  };
  r.runner.start(outer());
  r.pass();
  r.pass();
  EXPECT_EQ(done, 0);
  open = true;
  r.pass();
  EXPECT_EQ(done, kCount);
  EXPECT_EQ(last_frame, r.frame);
  EXPECT_LT(r.stack_spread(), 4096u);
}

}  // namespace
