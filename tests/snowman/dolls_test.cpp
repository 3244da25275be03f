#include <gtest/gtest.h>

#include "snowman.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

// A doll's five parts: dress, front hair, back hair, then earrings and necklace ("-" when hidden).
std::string look(Harness& h, const std::string& doll) {
  auto part = [&](int child) { return h.obj(doll + "/" + std::to_string(child)); };
  std::string s = part(1).sprite_name() + " " + part(2).sprite_name() + " " + part(3).sprite_name();
  for (int child : {4, 5}) s += part(child).active() ? " " + part(child).sprite_name() : " -";
  return s;
}

struct Outfits {
  // Elsa's dress, hair, earrings, necklace ({} the default look); then Anna's.
  state::Choice elsa[4];
  state::Choice anna[4];
  const char* elsa_look;
  const char* anna_look;
};

TEST(Level3Dolls, DressedFromTheOutfitChoices) {
  const Outfits cases[] = {
      {{{}, {}, {}, {}}, {{}, {}, {}, {}}, "EDeDress EDeHair EDeBHair - -", "ADeDress ADeHair ADeBHair - -"},
      {{1, 3, 2, {}}, {4, {}, {}, 5}, "EDress1 EHair3 EBHair3 EStud2 -",
       "ADress4 ADeHair ADeBHair - AChain5"},
      {{{}, 6, {}, 4}, {2, 1, 3, {}}, "EDeDress EHair6 EBHair6 - EChain4",
       "ADress2 AHair1 ABHair1 AStud3 -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.elsa_look) + " / " + c.anna_look);
    Harness h;  // the title first: its start resets nothing the dolls need
    h.state().elsa = {.dress = c.elsa[0], .hair = c.elsa[1], .necklace = c.elsa[3], .earrings = c.elsa[2]};
    h.state().anna = {.dress = c.anna[0], .hair = c.anna[1], .necklace = c.anna[3], .earrings = c.anna[2]};
    h.engine().load_scene("Level3");
    h.frames(1);
    ASSERT_EQ(h.inspect().scene_name(), "Level3");
    EXPECT_EQ(look(h, "Elsa"), c.elsa_look);
    EXPECT_EQ(look(h, "Anna"), c.anna_look);
    for (const auto& line : h.logs()) EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    // Dressing does not move them.
    EXPECT_FLOAT_EQ(h.obj("Elsa").position().x, -11.0f);
    EXPECT_FLOAT_EQ(h.obj("Anna").position().x, 11.0f);
  }
}

}  // namespace
