/*
 * Runs content::check_content over the game's real assets, which must give no problems, and then
 * over damaged copies, where the report must name the damage. The fixture copies the whole asset
 * tree for each test, so an edit never reaches the source. The returned problems are joined into
 * one text and searched for the expected wording, so further problems in the same report do not
 * fail a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "content_check.hpp"

namespace {

namespace fs = std::filesystem;

std::string all_lines(const std::vector<content::Problem>& problems) {
  std::string s;
  for (const auto& p : problems) s += p.line() + "\n";
  return s;
}

TEST(Content, TheGameHasEverythingItsScriptsRelyOn) {
  const auto problems = content::check_content(GAME_SOURCE_ASSETS);
  EXPECT_TRUE(problems.empty()) << all_lines(problems);
}

// A copy of the content with one change, to see the checker name what broke.
struct Broken : ::testing::Test {
  // The process id and test name keep tests that run at the same time out of each other's copy.
  fs::path dir = fs::temp_directory_path() / ("content-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A leftover directory would make the copy fail, since it does not overwrite existing files.
    fs::remove_all(dir);
    fs::copy(GAME_SOURCE_ASSETS, dir, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Broken, AMissingItemSpriteIsNamedWithItsItem) {
  fs::remove(dir / "art/Sprites/Elsa/EDress3.svg");
  const auto problems = content::check_content(dir.string());
  const std::string lines = all_lines(problems);
  EXPECT_NE(lines.find("Level1.json: CED3: missing sprite Sprites/Elsa/EDress3"), std::string::npos) << lines;
}

TEST_F(Broken, AMissingSoundAndARenamedObjectAreNamed) {
  fs::remove(dir / "sound/unlock.json");
  const fs::path scene = dir / "scenes/LevelSelect.json";
  std::string text;
  {
    // The block closes the reader before the same file is rewritten below.
    std::ifstream in(scene);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto at = text.find("\"levelselectpad\"");
  ASSERT_NE(at, std::string::npos);
  // 16 is the name's 14 letters plus both quotes. Only the case of one letter changes, so the
  // lookup must be case-sensitive.
  text.replace(at, 16, "\"levelSelectPad\"");
  std::ofstream(scene) << text;
  const std::string lines = all_lines(content::check_content(dir.string()));
  EXPECT_NE(lines.find("missing sound Audio/unlock"), std::string::npos) << lines;
  EXPECT_NE(lines.find("LevelSelect.json: levelselectpad: no such object"), std::string::npos) << lines;
}

TEST_F(Broken, ABrokenSceneFileIsNamed) {
  std::ofstream(dir / "scenes/Level2.json") << "{ \"objects\": [ { \"name\": \"A\", \"pos\": [1] } ] }";
  const std::string lines = all_lines(content::check_content(dir.string()));
  EXPECT_NE(lines.find("Level2.json: objects[0].pos: expected 2 or 3 numbers (in A)"), std::string::npos) << lines;
}

}  // namespace
