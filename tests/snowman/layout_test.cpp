/*
 * Checks how the snowman level fits itself to screens from 16:9 to 5:4. One table of expected
 * values drives two tests: one reads panels, scales and buttons right after the scene starts, the
 * other reads the dolls' places once the showcase is reached. A fixture then boots the game on an
 * edited copy of the scene, to show that the download button's place follows the store button's
 * state at load, not its state after the layout.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "snowman.hpp"

namespace {

using test::Harness;

// With r as width over height, the rows follow edge_x = 3.4 r and elsa_x = -(1 + 1.8 r). Below the
// wide branch doll_scale = r / 1.7 and snowman_scale = r / 1.5, so 1280x800 (r = 1.6) gives 5.44,
// -3.88, 0.94118 and 1.06667.
struct Layout {
  int w, h;
  float elsa_x, edge_x, doll_scale, snowman_scale;
  bool store_button_shown;
};

const Layout kLayouts[] = {
    {1920, 1080, -4.2f, 6.0444f, 1.0f, 1.0f, true},          // 16:9
    {1280, 800, -3.88f, 5.44f, 0.94118f, 1.06667f, true},    // exactly 1.6 takes the narrow branch
    {1300, 1000, -3.34f, 4.42f, 0.76471f, 0.86667f, true},   // 1.3 keeps the store button
    {1024, 768, -3.4f, 4.5333f, 0.78431f, 0.88889f, true},   // 4:3
    {1280, 1024, -3.25f, 4.25f, 0.73529f, 0.83333f, false},  // 5:4 hides it
};

TEST(Level3Layout, FitsTheScreenAtSceneStart) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Harness h({.width = c.w, .height = c.h, .scene = "Level3"});
    for (const char* left : {"PanelItem_L", "Left_UI"}) EXPECT_NEAR(h.obj(left).position().x, -c.edge_x, 1e-4) << left;
    for (const char* right : {"PanelItem_R", "Top UI", "Right_UI"})
      EXPECT_NEAR(h.obj(right).position().x, c.edge_x, 1e-4) << right;
    // y stays where the scene has it.
    EXPECT_FLOAT_EQ(h.obj("Top UI").position().y, 3.05f);

    for (const char* doll : {"Elsa", "Anna"}) {
      const eng::Vec3 s = h.obj(doll).local_scale();
      EXPECT_NEAR(s.x, c.doll_scale, 1e-4) << doll;
      EXPECT_NEAR(s.y, c.doll_scale, 1e-4) << doll;
      EXPECT_EQ(s.z, 0.0f) << doll;
    }
    // Whole numbers keep the 1.6 boundary exact: 1280x800 compares 12800 with 12800 and is not
    // wide. The narrow branch also flattens the z scale to 0.
    const bool wide = c.w * 10 > c.h * 16;
    EXPECT_NEAR(h.obj("CatBtns").local_scale().x, c.doll_scale, 1e-4);
    EXPECT_EQ(h.obj("CatBtns").local_scale().z, wide ? 1.0f : 0.0f);
    EXPECT_NEAR(h.obj("SnowMan_").local_scale().x, c.snowman_scale, 1e-4);
    EXPECT_EQ(h.obj("SnowMan_").local_scale().z, wide ? 1.0f : 0.0f);
    EXPECT_EQ(h.obj("MG_btn").active(), c.store_button_shown);
    // The scene loads the store button shown, so the download button sits beside it even where it is hidden next.
    EXPECT_FLOAT_EQ(h.obj("DownloadBtn").local_position().x, 2.448f);
  }
}

TEST(Level3Layout, TheShowcaseStandsTheDollsByTheScreenWidth) {
  for (const auto& c : kLayouts) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Harness h({.width = c.w, .height = c.h, .scene = "Level3"});
    // Until the showcase the dolls wait off screen at x -11 and 11, so their places can only be
    // read after it.
    snow::reach_showcase(h);
    EXPECT_NEAR(h.obj("Elsa").position().x, c.elsa_x, 1e-4);
    EXPECT_NEAR(h.obj("Anna").position().x, -c.elsa_x, 1e-4);
  }
}

// The level from a copy of its scene in which "MG_btn" starts hidden.
struct StoreButtonHiddenAtLoad : ::testing::Test {
  std::string dir = snow::fresh_dir("no-store");
  std::unique_ptr<game::App> app;
  eng::Engine* engine = nullptr;  // the app's

  void SetUp() override {
    std::ifstream in(std::string(GAME_ASSET_DIR) + "/scenes/Level3.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    bool hidden = false;
    for (auto& o : scene["objects"])
      if (o["name"] == "Left_UI")
        for (auto& c : o["children"])
          if (c["name"] == "MG_btn") c["active"] = false, hidden = true;
    // A fatal failure here keeps the test body from running on a scene that was never changed.
    ASSERT_TRUE(hidden);
    std::filesystem::create_directories(dir + "/scenes");
    // The temporary stream closes at the end of the statement, so the copy is complete before the
    // boot reads it.
    std::ofstream(dir + "/scenes/Level3NoStore.json") << scene.dump();

    eng::EngineOptions options;
    options.assets = GAME_ASSET_DIR;
    options.extra_roots = {dir};
    options.data_dir = dir;
    std::string error;
    app = game::boot(
        {.platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{1920, 1080, false, dir}),
         .jobs = std::make_unique<eng::ThreadJobs>(),
         .engine = std::move(options),
         .scene = "Level3NoStore"},
        error);
    ASSERT_TRUE(app) << error;
    engine = app->engine.get();
  }
};

TEST_F(StoreButtonHiddenAtLoad, DownloadButtonTakesItsPlaceThoughTheWideScreenShowsIt) {
  // At 1.0 instead of 2.448 the button fills the gap, although the layout has shown the store
  // button since.
  EXPECT_FLOAT_EQ(engine->world().find_path("DownloadBtn").local_position().x, 1.0f);
  EXPECT_TRUE(engine->world().find_path("MG_btn").active());
}

}  // namespace
