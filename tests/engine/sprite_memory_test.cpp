// What sprites cost: trimmed pictures draw and take taps as the whole images did, flat colours are rectangles, and
// textures are held by the scene.

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.hpp"
#include "engine/thread_jobs.hpp"
#include "platform/headless/headless_platform.hpp"
#include "trim.hpp"

namespace {

namespace fs = std::filesystem;

void write_png(const fs::path& file, const plat::ImageRgba& image) {
  fs::create_directories(file.parent_path());
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr)) << file;
}

// A soft-edged, shaded blob off the centre of a wide transparent canvas, as the art's doll layers are.
plat::ImageRgba blob() {
  plat::ImageRgba image{120, 90, std::vector<std::uint8_t>(120 * 90 * 4, 0)};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const float d = std::hypot((x - 78.5f) / 22.0f, (y - 30.5f) / 14.0f);
      if (d >= 1.0f) continue;
      std::uint8_t* p = &image.pixels[(std::size_t(y) * 120 + std::size_t(x)) * 4];
      p[0] = std::uint8_t(40 + x * 1.5f);
      p[1] = std::uint8_t(200 - y * 2);
      p[2] = std::uint8_t(90 + (x * y) % 100);
      p[3] = std::uint8_t(std::min(255.0f, (1.0f - d) * 600.0f));
    }
  return image;
}

// The dim overlay's kind of image: one see-through colour all over.
plat::ImageRgba veil() {
  plat::ImageRgba image{60, 40, {}};
  for (int i = 0; i < 60 * 40; ++i) image.pixels.insert(image.pixels.end(), {44, 42, 109, 140});
  return image;
}

// A picture under the sprites, so that blending shows.
plat::ImageRgba ground() {
  plat::ImageRgba image{96, 54, {}};
  for (int y = 0; y < 54; ++y)
    for (int x = 0; x < 96; ++x)
      image.pixels.insert(image.pixels.end(), {std::uint8_t(x * 2), std::uint8_t(120 + y), 200, 255});
  return image;
}

// Two asset folders with the same scenes: one with the whole images, one with them trimmed as the build does.
struct Assets {
  fs::path root = fs::temp_directory_path() / ("sprite-memory-" + std::to_string(getpid()));
  fs::path whole = root / "whole", trimmed = root / "trimmed";

  void add(const std::string& path, const plat::ImageRgba& image) {
    write_png(whole / (path + ".png"), image);
    fs::create_directories((trimmed / path).parent_path());
    std::string error;
    ASSERT_TRUE(trim::write_trimmed(trim::trim_image(image), (trimmed / (path + ".png")).string(),
                                    (trimmed / (path + ".sprite.json")).string(), error))
        << error;
  }
  void scene(const std::string& name, const std::string& json) {
    for (const fs::path& r : {whole, trimmed}) {
      fs::create_directories(r / "scenes");
      std::ofstream(r / "scenes" / (name + ".json")) << json;
    }
  }
  ~Assets() { fs::remove_all(root); }
};

struct Game {
  plat::HeadlessPlatform platform{{320, 180, false, ""}};
  eng::Trace trace;
  eng::ThreadJobs jobs;
  std::unique_ptr<eng::Engine> engine;
  Game(const fs::path& assets, const std::string& scene) {
    eng::EngineOptions options;
    options.assets = assets.string();
    engine = std::make_unique<eng::Engine>(eng::EngineDef{
        .platform = &platform, .trace = &trace, .jobs = &jobs, .options = options});
    EXPECT_TRUE(engine->boot(scene));
  }
};

int max_difference(const plat::ImageRgb& a, const plat::ImageRgb& b) {
  if (a.pixels.size() != b.pixels.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
  return most;
}

TEST(SpriteTrim, TheBuildCutsToTheVisiblePixelsWithATransparentEdgeAndKnowsFlatAndOpaqueImages) {
  const trim::Result cut = trim::trim_image(blob());
  // The blob spans x 57..100, y 17..44; one transparent pixel is left around it.
  EXPECT_EQ(cut.x, 56);
  EXPECT_EQ(cut.y, 16);
  EXPECT_EQ(cut.image.width, 46);
  EXPECT_EQ(cut.image.height, 30);
  EXPECT_FALSE(cut.fill);
  EXPECT_FALSE(cut.opaque);

  const trim::Result flat = trim::trim_image(veil());
  ASSERT_TRUE(flat.fill);
  EXPECT_EQ(*flat.fill, (std::array<std::uint8_t, 4>{44, 42, 109, 140}));
  EXPECT_EQ(flat.image.width * flat.image.height, 1);

  const trim::Result opaque = trim::trim_image(ground());
  EXPECT_TRUE(opaque.opaque);
  EXPECT_EQ(opaque.image.width, 96) << "nothing to cut from an opaque picture";
}

TEST(SpriteTrim, TrimmedAndFlatSpritesDrawTheSamePixelsAndTakeTheSameTaps) {
  Assets assets;
  assets.add("Sprites/T/Ground", ground());
  assets.add("Sprites/T/Blob", blob());
  assets.add("Sprites/T/Veil", veil());
  // Every way a sprite is put on: off its centre, mirrored, turned, scaled, see-through, on a pivot.
  assets.scene("Look", R"({ "objects": [
    { "name": "Ground", "scale": [3.34, 3.34, 1], "sprite": { "path": "Sprites/T/Ground", "order": 0 } },
    { "name": "Plain", "pos": [-1.93, 0.71], "sprite": { "path": "Sprites/T/Blob", "order": 1 }, "collider": "fit" },
    { "name": "Mirrored", "pos": [0.37, 0.52], "scale": [-1.3, 1.3, 1],
      "sprite": { "path": "Sprites/T/Blob", "order": 2 }, "collider": "fit" },
    { "name": "Turned", "pos": [1.6, -0.6], "rot": [0, 0, 33], "sprite": { "path": "Sprites/T/Blob", "order": 3 } },
    { "name": "Small", "pos": [-0.8, -1.1], "scale": [0.61, 0.61, 1],
      "sprite": { "path": "Sprites/T/Blob", "order": 4, "alpha": 0.6 } },
    { "name": "Pinned", "pos": [-2.6, -1.6], "sprite": { "path": "Sprites/T/Blob", "order": 5, "pivot": [0.1, 0.9] },
      "collider": "fit" },
    { "name": "Dim", "pos": [0.2, 0.1], "scale": [3, 3, 1], "sprite": { "path": "Sprites/T/Veil", "order": 6 },
      "collider": "fit" },
    { "name": "Tilted", "pos": [2.2, 1.1], "rot": [0, 0, -20], "sprite": { "path": "Sprites/T/Veil", "order": 7 } }
  ] })");
  Game whole(assets.whole, "Look"), trimmed(assets.trimmed, "Look");
  const plat::ImageRgb a = whole.engine->screenshot(), b = trimmed.engine->screenshot();
  // Filtering at a cut edge may round the other way.
  EXPECT_LE(max_difference(a, b), 1);
  for (const char* name : {"Plain", "Mirrored", "Pinned", "Dim"}) {
    const eng::Rect ra = whole.engine->world().collider_rect(whole.engine->find(name));
    const eng::Rect rb = trimmed.engine->world().collider_rect(trimmed.engine->find(name));
    EXPECT_FLOAT_EQ(ra.x0, rb.x0) << name;
    EXPECT_FLOAT_EQ(ra.y0, rb.y0) << name;
    EXPECT_FLOAT_EQ(ra.x1, rb.x1) << name;
    EXPECT_FLOAT_EQ(ra.y1, rb.y1) << name;
  }
  // The blob's texture is its bounds; the upright veil is no texture, the turned one a single pixel.
  const std::size_t ground_bytes = 96 * 54 * 4;
  EXPECT_EQ(whole.platform.texture_bytes(), ground_bytes + 120 * 90 * 4 + 60 * 40 * 4);
  EXPECT_EQ(trimmed.platform.texture_bytes(), ground_bytes + 46 * 30 * 4 + 4);
}

TEST(SpriteTrim, AFlatSpriteWithNoTurnedDrawHoldsNoTexture) {
  Assets assets;
  assets.add("Sprites/T/Veil", veil());
  assets.scene("Dim", R"({ "clear": "#d0e0f0", "objects": [
    { "name": "Dim", "pos": [0.3, -0.2], "scale": [2.5, 2.5, 1], "sprite": { "path": "Sprites/T/Veil", "order": 6 } }
  ] })");
  Game whole(assets.whole, "Dim"), trimmed(assets.trimmed, "Dim");
  EXPECT_LE(max_difference(whole.engine->screenshot(), trimmed.engine->screenshot()), 1);
  EXPECT_EQ(trimmed.platform.texture_bytes(), 0u);
}

// Scene One and scene Two share nothing but an object One keeps across loads.
struct SceneTextures : ::testing::Test {
  Assets assets;
  std::unique_ptr<Game> game;
  const eng::Sprite *blob = nullptr, *ground = nullptr, *kept = nullptr;

  void SetUp() override {
    assets.add("Sprites/T/Blob", blob_image());
    assets.add("Sprites/T/Ground", ::ground());
    assets.add("Sprites/T/Badge", badge());
    assets.scene("One", R"({ "objects": [
      { "name": "Blob", "sprite": { "path": "Sprites/T/Blob", "order": 1 } },
      { "name": "Badge", "pos": [2, 1], "sprite": { "path": "Sprites/T/Badge", "order": 5 } } ] })");
    assets.scene("Two", R"({ "objects": [ { "name": "Ground", "sprite": "Sprites/T/Ground" } ] })");
    game = std::make_unique<Game>(assets.trimmed, "One");
    eng::Resources& r = game->engine->resources();
    blob = r.sprite("Sprites/T/Blob");
    ground = r.sprite("Sprites/T/Ground");
    kept = r.sprite("Sprites/T/Badge");
    game->engine->find("Badge").keep_across_loads();
  }
  static plat::ImageRgba blob_image() { return ::blob(); }
  static plat::ImageRgba badge() {
    plat::ImageRgba b = ::blob();
    for (std::size_t i = 0; i < b.pixels.size(); i += 4) b.pixels[i] = 255 - b.pixels[i];
    return b;
  }
  void step() { game->engine->step({}); }
  // Lets the background thread finish what was asked of it, as the frames of a closing curtain do.
  void settle() {
    eng::Resources& r = game->engine->resources();
    // Waits for the decodes, not a fixed time: a sanitizer build or a small machine decodes slower.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (r.pending() > 0 && std::chrono::steady_clock::now() < give_up) {
      r.make_prefetched_textures(1e9);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(r.pending(), 0u);
  }
};

TEST_F(SceneTextures, ASceneTexturesGoWhenTheNextLoadsAndComeBackAheadOfItsReturn) {
  const plat::ImageRgb first = game->engine->screenshot();
  ASSERT_NE(game->engine->resources().texture_held(*blob), 0);
  ASSERT_NE(game->engine->resources().texture_held(*kept), 0);

  game->engine->load_scene("Two");
  // The load lets go; the frames after it free the textures.
  for (int i = 0; i < 3; ++i) step();
  game->engine->screenshot();
  EXPECT_EQ(game->engine->resources().texture_held(*blob), 0) << "One's picture is let go once Two is in";
  EXPECT_NE(game->engine->resources().texture_held(*ground), 0);
  EXPECT_NE(game->engine->resources().texture_held(*kept), 0) << "a kept object keeps what it draws";
  EXPECT_EQ(game->platform.texture_bytes(), std::size_t(96 * 54 * 4 + 46 * 30 * 4))
      << "only Two's ground and the kept badge";

  // One is asked for ahead, as a closing curtain does; entering it then decodes nothing on the main thread.
  game->engine->prefetch_scene("One");
  settle();
  const std::size_t decoded_here = game->engine->resources().decoded_here();
  game->engine->load_scene("One");
  step();
  EXPECT_NE(game->engine->resources().texture_held(*blob), 0);
  EXPECT_EQ(game->engine->resources().texture_held(*ground), 0);
  EXPECT_EQ(game->engine->resources().decoded_here(), decoded_here);
  // One's own badge is in again; the kept one, drawn over it, is put away to compare.
  game->engine->find("Badge").set_active(false);
  EXPECT_EQ(max_difference(game->engine->screenshot(), first), 0);
}

}  // namespace
