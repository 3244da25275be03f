#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dress_up.hpp"
#include "engine/scripted_play.hpp"

namespace {

using test::Harness;

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The scripted play from the title: Elsa and Anna dressed, back on the level select with the snowman level open.
TEST(DressUpPlay, DressesBothDollsFromTheTitle) {
  const auto file = std::filesystem::path(__FILE__).parent_path() / "../play/dress_both.play";
  std::string error;
  const auto commands = eng::parse_play_script(read_text(file), error);
  ASSERT_TRUE(commands) << error;
  Harness h({.scene = "Title"});
  const eng::PlayResult result =
      eng::run_play_script(h.engine(), *commands, [&](int w, int height) { h.resize(w, height); });
  ASSERT_EQ(result.exit_code, 0) << result.message;

  EXPECT_EQ(h.scenes(), (std::vector<std::string>{"Title", "LevelSelect", "Level1", "LevelSelect", "Level2",
                                                  "LevelSelect"}));
  EXPECT_EQ(dress::worn_choices(h.state().elsa), "8435");
  // Anna's earrings were put on and taken off again.
  EXPECT_EQ(dress::worn_choices(h.state().anna), "9620");
  EXPECT_TRUE(h.state().is_complete(state::Level::elsa));
  EXPECT_TRUE(h.state().is_complete(state::Level::anna));
  EXPECT_FALSE(h.state().is_complete(state::Level::snowman));
  EXPECT_EQ(h.state().open_level, state::Level::snowman);
  EXPECT_EQ(h.inspect().scene_name(), "LevelSelect");
  EXPECT_EQ(h.obj("Level3").sprite_name(), "Level3");
  EXPECT_TRUE(h.obj("Level3").has_collider());
  const auto states = h.events("state");
  ASSERT_EQ(states.size(), 3u);
  // The trace writes the state under the design's names.
  EXPECT_EQ(states.back()["ElsaDress"], "8");
  EXPECT_EQ(states.back()["AnnaStud"], "0");
  EXPECT_EQ(states.back()["level2complete"], true);
  EXPECT_EQ(states.back()["levels"], 3);
}

}  // namespace
