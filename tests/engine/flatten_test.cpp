// A flattened group is drawn as one picture of its parts, made again only when a part changes, and put on the
// screen where the parts would have gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/engine.hpp"
#include "engine/thread_jobs.hpp"
#include "noting_platform.hpp"

namespace {

namespace fs = std::filesystem;

// The engine is given pointers to the platform, trace and jobs, so it is declared last and reset
// first in TearDown, before the scene folder it reads from is deleted.
struct Flatten : ::testing::Test {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("flatten-" + std::to_string(getpid()));
  test::NotingPlatform platform{{640, 360, false, ""}};
  eng::Trace trace;
  eng::ThreadJobs jobs;
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/Dolls.json") << R"({
      "objects": [
        { "name": "Back", "sprite": { "path": "Sprites/Test/Blue", "order": 0 } },
        { "name": "Doll", "flatten": true, "pos": [1, 0.5],
          "children": [
            { "name": "Body", "sprite": { "path": "Sprites/Test/Red", "order": 1 } },
            { "name": "Dress", "pos": [0.2, -0.3], "sprite": { "path": "Sprites/Test/Blue", "order": 2 } } ] },
        { "name": "Front", "pos": [-2, 0], "sprite": { "path": "Sprites/Test/Red", "order": 3 } }
      ] })";
    eng::EngineOptions options;
    options.assets = GAME_TEST_ASSET_DIR;
    // The scene written above is found through this extra root, while its sprites come from the
    // test assets.
    options.extra_roots = {root.string()};
    engine = std::make_unique<eng::Engine>(eng::EngineDef{
        .platform = &platform, .trace = &trace, .jobs = &jobs, .options = options});
    ASSERT_TRUE(engine->boot("Dolls"));
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(root);
  }
  // The lookup's result is dereferenced unchecked, so the path must exist. Numbers are child
  // indices: "Doll/1" is the dress.
  eng::Object& object(const std::string& path) { return *engine->world().find_path(path).get(); }
  // Draws without stepping the engine, so a removal or a scene load needs a step() before it
  // shows.
  void frame() { engine->screenshot(); }
};

// The smallest upright box around some quads.
std::array<float, 4> box(const std::vector<plat::Quad>& quads) {
  // Starts inside out, so that the first corner sets all four sides.
  std::array<float, 4> b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const plat::Quad& q : quads)
    for (int k = 0; k < 4; ++k) {
      b[0] = std::min(b[0], q.x[k]);
      b[1] = std::min(b[1], q.y[k]);
      b[2] = std::max(b[2], q.x[k]);
      b[3] = std::max(b[3], q.y[k]);
    }
  return b;
}

TEST_F(Flatten, TheGroupIsOnePictureWhereItsPartsWouldBeAndInItsPlaceInTheOrder) {
  frame();
  // Back, the doll's picture, Front; the two parts went into the picture.
  const auto screen = platform.on_screen();
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_EQ(screen[1].texture, 1001);
  // Five draws in all: three to the screen and two, the body and the dress, into the picture.
  EXPECT_EQ(platform.draws.size() - screen.size(), 2u);
  std::vector<plat::Quad> parts;
  for (const auto& s : engine->screen_sprites()) parts.push_back(s.quad);
  ASSERT_EQ(parts.size(), 4u);  // the player still sees four sprites
  const auto expected = box({parts[1], parts[2]});
  const auto got = box({screen[1].quad});
  // A picture is a whole number of pixels in size, so its edges may lie up to about one pixel from
  // those of the parts.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1.01f) << i;
  // One pixel of picture for one of screen.
  EXPECT_EQ(platform.target_size.w, int(std::ceil(expected[2] - expected[0] - 0.01f)));
}

TEST_F(Flatten, MovingOrTurningTheGroupReusesThePictureAndChangingAPartMakesItAgain) {
  frame();
  ASSERT_EQ(platform.compositions, 1);
  object("Doll").pos.x += 0.5f;
  object("Doll").rot.z = 20;
  frame();
  EXPECT_EQ(platform.compositions, 1);
  const plat::Quad turned = platform.on_screen()[1].quad;
  // Corners 0 and 1 share a height while the quad is upright, so a difference shows the turn.
  EXPECT_NE(turned.y[0], turned.y[1]) << "the picture turns with its group";

  engine->world().find_path("Doll/1").set_sprite(engine->load_sprite("Sprites/Test/Red"));
  frame();
  EXPECT_EQ(platform.compositions, 2);
  const int targets = platform.targets_made;
  object("Doll/0").sprite->alpha = 0.5f;
  frame();
  EXPECT_EQ(platform.compositions, 3);
  // Nothing changed since the last frame, so the count must stay at 3: a change is paid for once.
  frame();
  EXPECT_EQ(platform.compositions, 3);
  EXPECT_EQ(platform.targets_made, targets) << "a picture of the same size is drawn again in place";
}

TEST_F(Flatten, APartTurnedAgainstItsGroupHasTheGroupDrawnPartByPart) {
  // Turned by itself, the dress no longer lines up with the body, so no picture is made and all
  // four sprites go to the screen.
  object("Doll/1").rot.z = 10;
  frame();
  EXPECT_EQ(platform.compositions, 0);
  EXPECT_EQ(platform.on_screen().size(), 4u);
}

// A picture that is not drawn any more is released, and its id is not drawn again.
TEST_F(Flatten, APictureIsReleasedWhenItsGroupGoesOrOutgrowsItOrTheSceneChanges) {
  struct Case {
    const char* name;
    std::function<void(eng::Engine&)> change;
    bool drawn_after;  // a new picture of the doll
  } cases[] = {
      {"the group removed", [](eng::Engine& e) { e.find("Doll").remove(); }, false},
      {"the group grown", [](eng::Engine& e) { e.find("Doll").set_local_scale({2, 2, 1}); }, true},
      {"the scene loaded again", [](eng::Engine& e) { e.load_scene("Dolls"); }, true},
  };
  for (const auto& c : cases) {
    frame();
    const plat::TextureId picture = platform.on_screen()[1].texture;
    // Pictures have ids above 1000 on this platform, so this makes sure that the doll was drawn as
    // one before the change.
    ASSERT_GT(picture, 1000) << c.name;
    c.change(*engine);
    engine->step({});
    frame();
    EXPECT_NE(std::find(platform.released.begin(), platform.released.end(), picture), platform.released.end())
        << c.name;
    for (const auto& d : platform.draws)
      EXPECT_EQ(std::find(platform.released.begin(), platform.released.end(), d.texture), platform.released.end())
          << c.name << ": released picture " << d.texture << " drawn";
    // Pictures made less pictures released is the number still held: one if the doll is drawn
    // again, none if it has gone. A leak in an earlier case would show here too.
    EXPECT_EQ(platform.targets_made - int(platform.released.size()), c.drawn_after ? 1 : 0) << c.name;
    // Gives the next case an unchanged doll to start from.
    engine->load_scene("Dolls");
    engine->step({});
  }
}

}  // namespace
