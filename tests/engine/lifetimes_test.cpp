// What an object or a texture leaves behind when it goes: no loop sounding on, no player number or texture id
// that a later object or load could be mistaken for.

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine_fixture.hpp"
#include "harness/harness.hpp"

namespace {

using test::Harness;

struct Lifetimes : ::testing::Test {
  Harness h{{.width = 640, .height = 360, .scene = "Fixture", .registry = test::fixture_registry()}};

  // Describes an object that starts to sound as soon as it is cloned, so the tests need no
  // separate call to play it.
  static eng::ObjectDef player(const std::string& name, bool loop) {
    return {.name = name, .sound = eng::SoundDef{.clip = "Audio/bmusic", .loop = loop, .play = true}};
  }
  // Callers pass temporaries, so the pointer given to clone is good only until their statement
  // ends.
  eng::Obj spawn(const eng::ObjectDef& def) { return h.engine().clone(&def, {}); }
  static int player_id(eng::Obj o) { return o.get()->sound->id; }
  // The platform keeps its looping players by number, with their volume. A sound that plays once
  // has no entry.
  bool loops(int id) { return h.platform().loops().count(id) > 0; }
};

TEST_F(Lifetimes, ALoopingSoundStopsWithItsObjectAndOnlyThen) {
  // go makes the object leave, or keeps it. With in_a_parent the loop is child 0 of a holder, so
  // the sound has to be stopped for a child whose parent or scene goes.
  struct Case {
    const char* name;
    bool in_a_parent;
    std::function<void(Harness&, eng::Obj)> go;
    bool still_sounds;
  } cases[] = {
      {"removed", false, [](Harness&, eng::Obj o) { o.remove(); }, false},
      {"removed with its parent", true, [](Harness&, eng::Obj o) { o.parent().remove(); }, false},
      {"its scene unloaded", true, [](Harness& h, eng::Obj) { h.engine().load_scene("Other"); }, false},
      {"kept across the load", false,
       [](Harness& h, eng::Obj o) {
         o.keep_across_loads();
         h.engine().load_scene("Other");
       },
       true},
  };
  for (const auto& c : cases) {
    const eng::ObjectDef def = c.in_a_parent ? eng::ObjectDef{.name = "Holder", .children = {player("Loop", true)}}
                                             : player("Loop", true);
    const eng::Obj spawned = spawn(def);
    const eng::Obj loop = c.in_a_parent ? spawned.child(0) : spawned;
    // Taken before the change, because afterwards the object may be gone and its number could not
    // be read.
    const int id = player_id(loop);
    ASSERT_TRUE(loops(id)) << c.name;
    c.go(h, loop);
    h.frames(1);
    EXPECT_EQ(loops(id), c.still_sounds) << c.name;
    // Back to the fixture scene with nothing left over for the next case.
    loop.remove();
    // Two of the cases leave the Other scene loaded. The kept object would survive this load as
    // well, so it takes the explicit removal above to end its loop.
    if (h.inspect().scene_name() != "Fixture") h.engine().load_scene("Fixture");
    h.frames(1);
  }
  EXPECT_TRUE(h.platform().loops().empty());
}

TEST_F(Lifetimes, TheNextObjectInAGoneObjectsSlotHasAPlayerOfItsOwn) {
  const eng::Obj first = spawn(player("First", false));
  const int first_player = player_id(first);
  first.remove();
  h.frames(1);
  const eng::Obj second = spawn(player("Second", true));
  // If the slot were not reused, the comparison of player numbers below would prove nothing about
  // reuse.
  ASSERT_EQ(second.id().index, first.id().index) << "the fixture should reuse the slot";
  const int second_player = player_id(second);
  // A number taken from the slot index alone would be the same for both objects, and a call meant
  // for one could reach the other.
  EXPECT_NE(second_player, first_player);
  // Muting the new object reaches its own player only.
  second.set_muted(true);
  // A muted loop stays in the list at volume 0; it is not stopped.
  EXPECT_EQ(h.platform().loops().at(second_player), 0.0f);
  EXPECT_FALSE(loops(first_player));
}

TEST(HeadlessTextures, AReleasedTextureDrawsNothingAndItsFileLoadsAgain) {
  plat::HeadlessPlatform platform({32, 32, false, ""});
  const std::string red = std::string(GAME_TEST_ASSET_DIR) + "/Sprites/Test/Red.png";
  const plat::TextureInfo first = platform.load_texture(red);
  ASSERT_NE(first.id, 0);
  const std::size_t bytes = platform.texture_bytes();
  // Covers the 32 by 32 target from corner to corner, so the centre pixel shows whether anything
  // was drawn.
  const plat::Quad whole{{0, 32, 32, 0}, {0, 0, 32, 32}, 1.0f};
  auto centre_after_drawing = [&](plat::TextureId id) {
    // Clears to black on each call, so a colour left from an earlier draw cannot pass for a new
    // one.
    platform.begin_draw({0, 0, 0, 255});
    platform.draw_quad(id, whole);
    const plat::ImageRgb image = platform.read_pixels();
    // Row 16, column 16, three bytes a pixel: (16 * 32 + 16) * 3 = 1584.
    const std::size_t at = (16u * 32u + 16u) * 3u;
    return std::array<int, 3>{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
  };
  const auto drawn = centre_after_drawing(first.id);
  // Without a colour other than black here, the check after the release could not tell drawn from
  // not drawn.
  ASSERT_NE(drawn, (std::array<int, 3>{0, 0, 0}));

  platform.release_texture(first.id);
  EXPECT_EQ(platform.texture_bytes(), 0u);
  // Drawing a released id is accepted and leaves the background as it was.
  EXPECT_EQ(centre_after_drawing(first.id), (std::array<int, 3>{0, 0, 0}));
  const plat::TextureInfo again = platform.load_texture(red);
  EXPECT_EQ(platform.texture_bytes(), bytes);
  // The reload is judged by its pixels and byte count; whether the id is the same is not checked.
  EXPECT_EQ(centre_after_drawing(again.id), drawn);
}

}  // namespace
