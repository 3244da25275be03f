/*
 * Runs content::check_content over the game's source assets and expects an empty problem list,
 * then over damaged copies to see the damage named. The damaged cases share a fixture that copies
 * the assets into a temporary folder before the test body and deletes it afterwards, so the source
 * tree is read but not written. Each of them changes files in that copy, runs the checker on the
 * folder and compares the resulting problem lines with the expected text.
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
  // Process id and test name keep parallel runs apart, as in
  // "content-4242-ABrokenSceneFileIsNamed".
  fs::path dir = fs::temp_directory_path() / ("content-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A folder left by a killed run would make the copy fail, since fs::copy does not overwrite
    // existing files by default.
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

// The checker reads an item's number as the game does, whole: "CED12" needs "EDress12", not "EDress2".
TEST_F(Broken, ItemsAreCheckedByTheirWholeNumber) {
  struct Case {
    const char* name;       // CED3 renamed
    const char* art;        // a sprite added first, or nullptr
    const char* expected;   // the problem named, or nullptr: no problem about the item
  };
  const Case cases[] = {
      {"CED12", nullptr, "Level1.json: CED12: missing sprite Sprites/Elsa/EDress12"},
      {"CED12", "EDress12", nullptr},
      {"CED0", nullptr, "Level1.json: CED0: item choice 0 is the default look"},
      {"CED3b", nullptr, "Level1.json: CED3b: named like an item, but no number follows CED"},
  };
  const fs::path scene = dir / "scenes/Level1.json";
  std::string original;
  {
    std::ifstream in(scene);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the untouched text, so renames do not pile up.
    std::string text = original;
    const auto at = text.find("\"CED3\"");
    ASSERT_NE(at, std::string::npos);
    // 6 is "CED3" with its two quotes; searching with the quotes keeps a longer name such as
    // "CED30" from matching.
    text.replace(at, 6, std::string("\"") + c.name + "\"");
    // The temporary stream closes at the end of this statement, so the checker below reads the
    // complete file.
    std::ofstream(scene) << text;
    const fs::path art = c.art ? dir / "art/Sprites/Elsa" / (std::string(c.art) + ".svg") : fs::path();
    if (c.art) fs::copy_file(dir / "art/Sprites/Elsa/EDress3.svg", art);
    const std::string lines = all_lines(content::check_content(dir.string()));
    if (c.expected) EXPECT_NE(lines.find(c.expected), std::string::npos) << lines;
    else EXPECT_EQ(lines.find(c.name), std::string::npos) << lines;
    if (c.art) fs::remove(art);
  }
  std::ofstream(scene) << original;
}

TEST_F(Broken, AMissingSoundAndARenamedObjectAreNamed) {
  fs::remove(dir / "sound/unlock.json");
  const fs::path scene = dir / "scenes/LevelSelect.json";
  std::string text;
  {
    std::ifstream in(scene);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto at = text.find("\"levelselectpad\"");
  ASSERT_NE(at, std::string::npos);
  // 16 is the 14 letters and two quotes; just the case of one letter changes, so the lookup has to
  // be case-sensitive.
  text.replace(at, 16, "\"levelSelectPad\"");
  std::ofstream(scene) << text;
  const std::string lines = all_lines(content::check_content(dir.string()));
  EXPECT_NE(lines.find("missing sound Audio/unlock"), std::string::npos) << lines;
  EXPECT_NE(lines.find("LevelSelect.json: levelselectpad: no such object"), std::string::npos) << lines;
}

TEST_F(Broken, ASceneFileThatIsNotInTheSceneTableIsNamed) {
  fs::copy_file(dir / "scenes/Level3.json", dir / "scenes/Level4.json");
  const auto problems = content::check_content(dir.string());
  // Exactly one problem also shows that the copied scene is otherwise sound, and stops the test
  // before problems[0] is read from an empty list.
  ASSERT_EQ(problems.size(), 1u) << all_lines(problems);
  EXPECT_EQ(problems[0].line(), (dir / "scenes/Level4.json").string() + ": not in the scene table");
}

TEST_F(Broken, ABrokenSceneFileIsNamed) {
  // This is valid JSON with one number too few in "pos", so the reader's check of the values is
  // tested, not the parser.
  std::ofstream(dir / "scenes/Level2.json") << "{ \"objects\": [ { \"name\": \"A\", \"pos\": [1] } ] }";
  const std::string lines = all_lines(content::check_content(dir.string()));
  EXPECT_NE(lines.find("Level2.json: objects[0].pos: expected 2 or 3 numbers (in A)"), std::string::npos) << lines;
}

}  // namespace
