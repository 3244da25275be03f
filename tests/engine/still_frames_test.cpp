// Where the platform draws every frame, a frame that looks as the last one is neither drawn nor presented, and the
// engine tells how long nothing can change unless the player does something.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "engine/thread_jobs.hpp"
#include "noting_platform.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kStep = 1.0 / 60.0;
constexpr double kNever = std::numeric_limits<double>::infinity();

// A scene script whose sequence waits two seconds, then moves Front.
struct Waiter : eng::SceneScript {
  void scene_start() override { start(later()); }
  eng::Sequence later() {
    co_await wait(2);
    engine->find("Front").set_local_position({0.5f, 0, 0});
  }
};

struct StillFrames : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("still-frames-" + std::to_string(getpid()));
  // Drawing every frame, as a window does.
  test::NotingPlatform platform{{640, 360, true, ""}};
  eng::Trace trace;
  eng::ThreadJobs jobs;
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Room.json") << R"({
      "objects": [
        { "name": "Back", "sprite": { "path": "Sprites/Test/Blue", "order": 0 } },
        { "name": "Doll", "flatten": true, "pos": [1, 0.5],
          "children": [
            { "name": "Body", "sprite": { "path": "Sprites/Test/Red", "order": 1 } },
            { "name": "Dress", "pos": [0.2, -0.3], "sprite": { "path": "Sprites/Test/Blue", "order": 2 } } ] },
        { "name": "Front", "pos": [-2, 0], "sprite": { "path": "Sprites/Test/Red", "order": 3 },
          "anim": { "clips": { "Hop": { "length": 0.5, "tracks": [
            { "path": "", "prop": "y", "keys": [[0, 0], [0.25, 1], [0.5, 0]] } ] } } } }
      ] })";
    std::ofstream(root / "scenes/Snowing.json") << R"({
      "objects": [
        { "name": "Flake", "sprite": "Sprites/Test/Blue",
          "anim": { "ambient": "Fall", "clips": {
            "Fall": { "length": 2.0, "tracks": [
              { "path": "", "prop": "y", "keys": [[0, 4.2], [1.0, 4.2], [2.0, 0]] } ] } } } }
      ] })";
    std::ofstream(root / "scenes/Waiting.json") << R"({ "script": "Waiter",
      "objects": [ { "name": "Front", "sprite": { "path": "Sprites/Test/Red", "order": 3 } } ] })";
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(root);
  }

  void boot(const std::string& scene, bool draw_unchanged = false) {
    eng::EngineOptions options;
    options.assets = GAME_TEST_ASSET_DIR;
    options.extra_roots = {root.string()};
    options.draw_unchanged_frames = draw_unchanged;
    eng::Registry registry;
    registry.scripts["Waiter"] = [] { return std::make_unique<Waiter>(); };
    engine = std::make_unique<eng::Engine>(eng::EngineDef{
        .platform = &platform, .trace = &trace, .jobs = &jobs, .registry = registry, .options = options});
    ASSERT_TRUE(engine->boot(scene));
  }
  // Frames; how many of them were presented.
  int frames(int n, plat::FrameInput in = {}) {
    const int before = platform.presents;
    for (int i = 0; i < n; ++i) engine->step(in);
    return platform.presents - before;
  }
  // Frames until the images the scene asked for are decoded in the background (work under way is never quiet);
  // how many of them were presented.
  int settle() {
    int presented = 0;
    // Waits for the decodes, not a fixed time: a sanitizer build or a small machine decodes slower.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine->quiet_for() == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      presented += frames(1);
    }
    return presented;
  }
  eng::Obj obj(const std::string& path) { return engine->world().find_path(path); }
};

TEST_F(StillFrames, AStillSceneIsPresentedOnceAndThenWaitsForInput) {
  boot("Room");
  EXPECT_EQ(frames(1), 1);
  EXPECT_EQ(platform.quads_presented.back(), 3) << "Back, the doll's picture, Front";
  EXPECT_EQ(settle() + frames(30), 0);
  EXPECT_EQ(engine->quiet_for(), kNever);
  // Game time runs on all the same.
  EXPECT_NEAR(engine->time(), double(engine->frame()) * kStep, 1e-9);
}

TEST_F(StillFrames, EveryVisibleChangeIsPresentedOnceThenTheScreenIsStillAgain) {
  const struct {
    const char* name;
    std::function<void(StillFrames&)> change;
    plat::FrameInput input;
  } cases[] = {
      {"moved", [](StillFrames& t) { t.obj("Front").set_local_position({-1, 0, 0}); }, {}},
      {"hidden", [](StillFrames& t) { t.obj("Front").set_active(false); }, {}},
      {"other sprite", [](StillFrames& t) { t.obj("Front").set_sprite(t.engine->load_sprite("Sprites/Test/Blue")); },
       {}},
      {"faded", [](StillFrames& t) { t.obj("Front").get()->sprite->alpha = 0.5f; }, {}},
      // The group's picture is made again; it goes to the same place on the screen.
      {"part of a group faded", [](StillFrames& t) { t.obj("Doll/1").get()->sprite->alpha = 0.5f; }, {}},
      {"toast", [](StillFrames& t) { t.engine->toast("Hello", 1); }, {}},
      {"resized", [](StillFrames& t) { t.platform.set_screen_size({800, 360}); }, {}},
      {"picture lost", [](StillFrames&) {}, [] {
         plat::FrameInput in;
         in.redraw = true;
         return in;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform.set_screen_size({640, 360});
    boot("Room");
    frames(2);
    c.change(*this);
    EXPECT_EQ(frames(1, c.input), 1);
    EXPECT_EQ(frames(3), 0);
  }
}

TEST_F(StillFrames, TweensAndClipsArePresentedEveryFrameUpToTheirLastPose) {
  const struct {
    const char* name;
    std::function<void(eng::Obj)> start;
    int frames;  // of movement
  } cases[] = {
      {"tween", [](eng::Obj o) { (void)o.move_to({.x = 1.0f, .time = 0.5f, .ease = eng::Ease::linear}); }, 30},
      {"clip", [](eng::Obj o) { (void)o.play_anim("Hop", 1); }, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boot("Room");
    frames(2);
    c.start(obj("Front"));
    for (int i = 0; i < c.frames; ++i) {
      EXPECT_EQ(engine->quiet_for(), 0) << "frame " << i;
      EXPECT_EQ(frames(1), 1) << "frame " << i;
    }
    // The pose it ends on was drawn; then nothing moves.
    EXPECT_EQ(frames(1) + settle(), 0);
    EXPECT_EQ(engine->quiet_for(), kNever);
  }
  EXPECT_FLOAT_EQ(obj("Front").local_position().y, 0);
}

TEST_F(StillFrames, AmbientSceneryInSightKeepsTheFramesComing) {
  boot("Snowing");
  frames(1);
  // For its first second the flake waits just above the screen: nothing changes there, yet it is on its way.
  EXPECT_EQ(frames(10), 0);
  EXPECT_EQ(engine->quiet_for(), 0);
  frames(int(std::lround((1.1 - engine->time()) / kStep)));
  EXPECT_EQ(frames(10), 10) << "falling into sight";
  const struct {
    const char* name;
    std::function<void(eng::Obj)> stop;
  } cases[] = {
      {"hidden", [](eng::Obj o) { o.set_active(false); }},
      {"parked off the screen", [](eng::Obj o) { o.set_local_position({0, 12, 0}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.stop(obj("Flake"));
    frames(1);
    settle();
    EXPECT_EQ(frames(3), 0);
    EXPECT_EQ(engine->quiet_for(), kNever);
    obj("Flake").set_active(true);
    obj("Flake").set_local_position({0, 0, 0});
    EXPECT_EQ(frames(2), 2);
  }
}

TEST_F(StillFrames, QuietLastsUntilTheNextSequenceWakesOrTheToastGoes) {
  boot("Waiting");
  frames(2);
  settle();
  ASSERT_LT(engine->time(), 1);
  EXPECT_NEAR(engine->quiet_for(), 2 - engine->time(), 1e-9);
  engine->toast("Saved", 1);
  const double toast_until = engine->time() + 1;
  EXPECT_EQ(frames(1), 1) << "the toast comes";
  EXPECT_EQ(engine->quiet_for(), 0) << "the last frame changed";
  frames(1);
  EXPECT_NEAR(engine->quiet_for(), toast_until - engine->time() + 1e-3, 1e-9);
  // Sleeping that long takes the toast away, in a frame that is presented.
  EXPECT_EQ(frames(int(std::ceil(engine->quiet_for() / kStep))), 1);
  frames(1);
  EXPECT_NEAR(engine->quiet_for(), 2 - engine->time(), 1e-9);
  // The sequence wakes on time and what it moves is presented.
  EXPECT_EQ(frames(int(std::round(engine->quiet_for() / kStep))), 1);
  EXPECT_FLOAT_EQ(obj("Front").local_position().x, 0.5f);
  EXPECT_NEAR(engine->time(), 2, 1e-9);
  frames(1);
  EXPECT_EQ(engine->quiet_for(), kNever);

  plat::FrameInput back;
  back.back_held = true;
  frames(1, back);
  EXPECT_EQ(engine->quiet_for(), 0) << "a held Back acts every frame";
}

TEST_F(StillFrames, AReleasedTextureIsNotTakenToBeOnTheScreenAnyMore) {
  eng::FrameRecord record(platform);
  auto frame = [&] {
    record.begin_frame();
    record.begin_draw({});
    record.draw_quad(5, {{0, 10, 10, 0}, {0, 0, 10, 10}});
    return record.end_frame(false);
  };
  EXPECT_TRUE(frame());
  EXPECT_FALSE(frame());
  // A backend may give the id to the next texture it makes.
  record.release_texture(5);
  EXPECT_TRUE(frame());
  record.release_texture(6);
  EXPECT_FALSE(frame());
}

TEST_F(StillFrames, EveryFrameIsDrawnWhenAskedFor) {
  boot("Room", true);
  EXPECT_EQ(frames(10), 10);
  EXPECT_EQ(engine->quiet_for(), 0);
}

}  // namespace
