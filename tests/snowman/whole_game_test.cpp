/*
 * Runs a whole game from a play script and then judges it by the trace, the final state and the
 * picture left on disk. The script's dump events hold the showcase as it was at that moment, since
 * the scene is gone by the time the checks run. Event times come from frame numbers at 60 frames a
 * second.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/scripted_play.hpp"
#include "platform/png_codec.hpp"
#include "snowman.hpp"
#include "state/game_state.hpp"

namespace {

using test::Harness;

// A file that cannot be opened gives an empty string, not an error.
std::string read_text(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A dumped object's field, by the dump's name.
eng::Json dumped(Harness& h, const std::string& name, const char* field) {
  // The first dump of that name wins if there are several.
  for (const auto& e : h.events("dump"))
    if (e["name"] == name) return e[field];
  // Null equals neither a sprite name nor true, so a missing dump fails the comparison.
  return nullptr;
}

TEST(WholeGame, TitleToShowcasePictureAndBackToTheTitle) {
  // Two steps up from tests/snowman/whole_game_test.cpp is tests, which gives
  // tests/play/whole_game.play.
  const std::string script =
      (std::filesystem::path(__FILE__).parent_path().parent_path() / "play" / "whole_game.play").string();
  std::string error;
  const auto commands = eng::parse_play_script(read_text(script), error);
  ASSERT_TRUE(commands) << error;
  // Keeps a script without commands from going on to the checks.
  ASSERT_FALSE(commands->empty());

  const std::string dir = snow::fresh_dir("whole-game");
  // The fixed clock makes the picture's name predictable, and the fresh folder lets the test
  // demand that it holds nothing else.
  Harness h({.width = 1920, .height = 1080, .clock = "2024-03-05 13:07:09", .data_dir = dir});
  const eng::PlayResult result = eng::run_play_script(h.engine(), *commands, [&](int w, int ht) { h.resize(w, ht); });
  ASSERT_EQ(result.exit_code, 0) << result.message;

  EXPECT_EQ(h.scenes(), (std::vector<std::string>{"Title", "LevelSelect", "Level1", "LevelSelect", "Level2",
                                                  "LevelSelect", "Level3", "Title"}));

  // The showcase: the dolls in place and in the outfits chosen in their levels.
  EXPECT_FLOAT_EQ(dumped(h, "Elsa", "x").get<float>(), -4.2f);
  EXPECT_FLOAT_EQ(dumped(h, "Anna", "x").get<float>(), 4.2f);
  const std::pair<const char*, const char*> worn[] = {
      {"Elsa/1", "EDress5"}, {"Elsa/2", "EHair2"}, {"Elsa/5", "EChain4"},     {"Anna/1", "ADress2"},
      {"Anna/2", "AHair3"},  {"Anna/4", "AStud5"}, {"SnowMan_/1", "Hat3"}, {"SnowMan_/2", "SMBow5"}};
  for (const auto& [part, sprite] : worn) {
    EXPECT_EQ(dumped(h, part, "sprite"), sprite) << part;
    // A part could carry the right sprite and still be hidden, so both are checked.
    EXPECT_EQ(dumped(h, part, "active"), true) << part;
  }

  // One picture, named from the clock at its capture.
  const auto files = h.events("file");
  ASSERT_EQ(files.size(), 1u);
  // A capture at frame 5400, for example, is 90 s in, when the clock reads 13:08:39.
  const double at = files[0]["frame"].get<double>() / 60;
  const std::string name =
      "Quellory " +
      eng::format_time(eng::add_seconds(*eng::parse_time("2024-03-05 13:07:09"), at), "dd-MM-yyyy_hh-mm-ss") + ".png";
  EXPECT_EQ(files[0]["path"], dir + "/" + name);
  EXPECT_EQ(snow::files_in(dir), std::set<std::string>{name});
  const auto picture = plat::decode_png_rgb(snow::read_bytes(dir + "/" + name));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 1920);
  EXPECT_EQ(picture->height, 1080);
  EXPECT_TRUE(h.events("file_error").empty());

  // Back on the title for a new game: choices cleared, the curtain opened, the play button answering after 2.5 s.
  const auto& all = h.trace().events();
  std::size_t since = 0;
  // Keeps the index of the last scene event. The title is entered twice, and searches from the
  // start would find the first visit.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i]["event"] == "scene") since = i;
  const double title = all[since]["frame"].get<double>() / 60;
  EXPECT_GT(title, at);
  EXPECT_FALSE(h.state().from_replay);
  EXPECT_EQ(h.state().elsa.dress, std::nullopt);
  EXPECT_EQ(h.state().anna.hair, std::nullopt);
  EXPECT_EQ(h.state().open_level, state::Level::elsa);
  EXPECT_EQ(h.time_of("anim", "clip", "Trans_out", since), title);
  // A missing click would give -1 here, and the negative difference fails too.
  EXPECT_GT(h.time_of("sound", "clip", "Audio/click", since) - title, 2.5);
  EXPECT_NE(h.time_of("anim", "clip", "Trans_in", since), -1) << "the play button starts the next game";
}

}  // namespace
