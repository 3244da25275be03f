// The background threads against the main one: the order work runs in, what reaches the main thread, and the
// game going on while a picture is written and images decode. The sanitizer build runs these.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/engine.hpp"
#include "engine/engine_testing.hpp"
#include "engine/resources.hpp"
#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

using namespace std::chrono_literals;
using Jobs = eng::ThreadJobs;

TEST(ThreadJobs, UrgentWorkGoesFirstAndWhatFollowsRunsOnTheCallingThread) {
  Jobs jobs;
  std::atomic<bool> started{false}, release{false};
  std::vector<std::string> ran;  // written on the background thread only, read after settling
  std::vector<std::thread::id> followed_on;
  // Holds the thread so that the rest queues up behind it.
  jobs.post([&] {
    started = true;
    while (!release) std::this_thread::sleep_for(1ms);
    ran.push_back("blocker");
    return Jobs::Then{};
  });
  while (!started) std::this_thread::sleep_for(1ms);
  for (const char* name : {"ahead 1", "ahead 2"})
    jobs.post([&, name] {
      ran.push_back(name);
      return Jobs::Then([&] { followed_on.push_back(std::this_thread::get_id()); });
    });
  jobs.post([&] {
    ran.push_back("urgent");
    return Jobs::Then([&] { followed_on.push_back(std::this_thread::get_id()); });
  }, Jobs::Priority::urgent);
  EXPECT_EQ(jobs.deliver(), 0);
  release = true;
  jobs.settle_urgent();
  while (jobs.busy()) std::this_thread::sleep_for(1ms);
  jobs.deliver();
  EXPECT_EQ(ran, (std::vector<std::string>{"blocker", "urgent", "ahead 1", "ahead 2"}));
  ASSERT_EQ(followed_on.size(), 3u);
  for (const auto& id : followed_on) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ThreadJobs, StoppingFinishesUrgentWorkAndDropsWorkQueuedAhead) {
  for (const int threads : {1, 3}) {
    std::atomic<int> urgent_done{0}, ahead_done{0};
    std::atomic<bool> release{false};
    // Joined, not detached: stop() may drop the holding jobs before a thread takes them and return at once, and
    // the release must not then write to a loop turn that is over.
    std::thread releaser;
    {
      Jobs jobs(threads);
      // Every thread held, so that the rest queues up.
      for (int i = 0; i < threads; ++i)
        jobs.post([&] {
          while (!release) std::this_thread::sleep_for(1ms);
          return Jobs::Then{};
        });
      for (int i = 0; i < 3; ++i) jobs.post([&] { ++ahead_done; return Jobs::Then{}; });
      for (int i = 0; i < 2; ++i) jobs.post([&] { ++urgent_done; return Jobs::Then{}; }, Jobs::Priority::urgent);
      releaser = std::thread([&] {
        std::this_thread::sleep_for(20ms);
        release = true;
      });
      jobs.stop();
      jobs.post([&] { ++ahead_done; return Jobs::Then{}; });  // refused once stopped
    }
    releaser.join();
    EXPECT_EQ(urgent_done, 2) << threads << " threads";
    EXPECT_EQ(ahead_done, 0) << threads << " threads";
  }
}

TEST(ThreadJobs, WorkAheadRunsOnEveryThreadAtOnceAndUrgentWorkOneJobAtATime) {
  Jobs jobs(3);
  // Each of three jobs waits until all three have started: they finish only if they run at once.
  std::atomic<int> started{0};
  std::atomic<int> finished_together{0};
  for (int i = 0; i < 3; ++i)
    jobs.post([&] {
      ++started;
      const auto give_up = std::chrono::steady_clock::now() + 5s;
      while (started < 3 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
      if (started == 3) ++finished_together;
      return Jobs::Then{};
    });
  while (jobs.busy()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(finished_together, 3);

  std::mutex mutex;
  int running = 0, most = 0;
  std::vector<int> order;
  for (int i = 0; i < 4; ++i)
    jobs.post([&, i] {
      {
        std::lock_guard lock(mutex);
        most = std::max(most, ++running);
        order.push_back(i);
      }
      std::this_thread::sleep_for(5ms);
      std::lock_guard lock(mutex);
      --running;
      return Jobs::Then{};
    }, Jobs::Priority::urgent);
  jobs.settle_urgent();
  EXPECT_EQ(most, 1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

// The browser's runner: work runs inside post(), what follows from it still waits for deliver(), in order.
TEST(InlineJobs, WorkRunsAtOnceAndWhatFollowsWaitsForDeliver) {
  eng::InlineJobs jobs;
  std::vector<std::string> ran;
  for (const char* name : {"image", "picture"})
    jobs.post([&, name] {
      ran.push_back(name);
      return eng::JobRunner::Then([&, name] { ran.push_back(std::string(name) + " delivered"); });
    });
  jobs.post([&] { ran.push_back("nothing follows"); return eng::JobRunner::Then{}; });
  EXPECT_EQ(ran, (std::vector<std::string>{"image", "picture", "nothing follows"}));
  EXPECT_TRUE(jobs.pending());
  EXPECT_FALSE(jobs.busy());
  EXPECT_EQ(jobs.deliver(), 2);
  EXPECT_EQ(ran.back(), "picture delivered");
  EXPECT_FALSE(jobs.pending());

  jobs.post([&] { return eng::JobRunner::Then([&] { ran.push_back("dropped"); }); });
  jobs.stop();
  jobs.post([&] { ran.push_back("refused"); return eng::JobRunner::Then{}; });
  EXPECT_EQ(jobs.deliver(), 0);
  EXPECT_EQ(ran.size(), 5u);
}

TEST(ImageDecode, TwoThreadsAfterOneImageDecodeItOnce) {
  plat::HeadlessPlatform platform({});
  const std::string file = std::string(GAME_TEST_ASSET_DIR) + "/Sprites/Test/Red.png";
  // Which thread gets there first varies, so the race is repeated, each round with a fresh
  // ImageDecode.
  for (int round = 0; round < 20; ++round) {
    eng::ImageDecode decode(file, 1.0f);
    std::atomic<int> ran{0};
    // Both threads add what run() returns. The call that does the decoding adds 1 and the other 0,
    // so the sum is 1 whoever wins.
    std::thread other([&] { ran += decode.run(platform); });
    ran += decode.run(platform);
    other.join();
    decode.wait();
    EXPECT_EQ(ran, 1);
    // Fatal, since the next line reads through the pointer.
    ASSERT_NE(decode.image, nullptr) << decode.error;
    EXPECT_GT(decode.image->width, 0);
  }
}

// The game in a window: background work runs free, and the frame never waits for it.
struct FreeRunning : ::testing::Test {
  std::string dir = (std::filesystem::temp_directory_path() / ("free-running-" + std::to_string(getpid()))).string();
  std::unique_ptr<game::App> app;
  eng::Engine* engine = nullptr;  // the app's
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::EngineOptions options;
    options.assets = GAME_ASSET_DIR;
    options.data_dir = dir;
    options.settle_background_work = false;
    std::string error;
    app = game::boot({.platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{640, 360, false, dir}),
                      .jobs = std::make_unique<eng::ThreadJobs>(),
                      .engine = std::move(options)},
                     error);
    ASSERT_TRUE(app) << error;
    engine = app->engine.get();
  }
  void TearDown() override {
    app.reset();
    engine = nullptr;
    std::filesystem::remove_all(dir);
  }
  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& e : app->trace.events()) n += e["event"] == kind;
    return n;
  }
};

TEST_F(FreeRunning, ThePictureIsWrittenWhileFramesGoOnAndItsNewsComesAfterTheFile) {
  bool exists_when_told = false;
  int told = 0;
  engine->save_screen("picture", [&](const eng::SaveResult& r) {
    ++told;
    exists_when_told = r.ok && std::filesystem::file_size(r.path) > 0;
  });
  engine->step({});
  EXPECT_EQ(eng::testing::EngineView(*engine).timings().captures, 1);
  // Frames go on until the news comes; a sanitizer on a busy machine may take seconds over the file.
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (told == 0 && std::chrono::steady_clock::now() < give_up) {
    engine->step({});
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(exists_when_told);
  EXPECT_EQ(count("file"), 1);
  EXPECT_TRUE(std::filesystem::exists(dir + "/picture.png"));
}

TEST_F(FreeRunning, AScenePrefetchedDuringItsCurtainHasItsTexturesBeforeItLoads) {
  engine->prefetch_scene("Level1");
  const eng::Sprite* doll = engine->resources().sprite("Sprites/Elsa/EBody");
  ASSERT_NE(doll, nullptr);
  EXPECT_GT(doll->width, 0);  // its size is known at once
  // A busy or small machine decodes slower: wait for the decodes, not a fixed time.
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (engine->resources().pending() > 0 && std::chrono::steady_clock::now() < give_up) {
    engine->step({});
    std::this_thread::sleep_for(1ms);
  }
  // The loop also ends at its deadline, so this tells a finished prefetch from one that ran out of
  // time.
  EXPECT_EQ(engine->resources().pending(), 0u);
  // Checked before load_scene, so the texture can only have come from the prefetch.
  EXPECT_NE(engine->resources().texture_held(*doll), 0);
  engine->load_scene("Level1");
  engine->step({});
  EXPECT_EQ(eng::testing::EngineView(*engine).scene_name(), "Level1");
}

}  // namespace
