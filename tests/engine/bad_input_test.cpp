// What the game does with input it cannot use: a scene file that does not load, a trace that cannot be written,
// a picture that cannot be saved. Each is said once on the console, and the game never sits where no tap works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "boot.hpp"
#include "engine/thread_jobs.hpp"
#include "harness/harness.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

namespace fs = std::filesystem;
using test::Harness;

// An asset folder of its own holding only scene files, which replace the game's of the same name.
struct SceneFolder {
  fs::path dir = fs::temp_directory_path() / ("bad-input-" + std::to_string(::getpid()));
  SceneFolder() {
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
  }
  ~SceneFolder() { fs::remove_all(dir); }
  void write(const std::string& scene, const std::string& text) const {
    std::ofstream(dir / "scenes" / (scene + ".json"), std::ios::binary) << text;
  }
};

std::string game_scene_text(const std::string& scene) {
  std::ifstream in(std::string(GAME_ASSET_DIR) + "/scenes/" + scene + ".json", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> naming(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

// The play button closes the curtain over a level select that cannot load: the title comes back, with one line
// that says why, and takes taps at once as at the start.
TEST(BadScene, ASceneThatCannotLoadGivesWayToTheTitle) {
  const std::string real = game_scene_text("LevelSelect");
  ASSERT_GT(real.size(), 300u);
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"cut short", real.substr(0, 300), "syntax error"},
      {"a key the reader does not know", R"({"objects": [], "colour": "#000000"})", "colour: unknown key"},
      {"empty", "", "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFolder folder;
    folder.write("LevelSelect", c.text);
    Harness h({.extra_roots = {folder.dir.string()}});
    h.frames(30);
    std::size_t m = h.mark();
    h.tap("PlayBtn");
    h.advance(6);
    EXPECT_EQ(h.scenes(m), std::vector<std::string>{"Title"});
    const auto said = naming(h.logs(m), "LevelSelect.json");
    ASSERT_EQ(said.size(), 1u) << "said once, not at the prefetch and again at the load";
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("(back to Title)"), std::string::npos) << said[0];
    EXPECT_FALSE(h.engine().has_quit());
    m = h.mark();
    h.tap("PlayBtn");
    EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
    h.advance(1);
    EXPECT_GE(h.time_of("anim", "clip", "Trans_in", m), 0);
  }
}

TEST(BadScene, WithoutATitleToGoBackToTheGameStopsAndSaysWhy) {
  SceneFolder folder;
  folder.write("Title", R"({"objects": [{"name": "Trans", "pos": "middle"}]})");
  folder.write("LevelSelect", "{");
  // At the start: booting says what is wrong with the file, not that there is no such scene.
  try {
    Harness h({.extra_roots = {folder.dir.string()}});
    ADD_FAILURE() << "a broken title booted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Title.json: objects[0].pos: expected 2 or 3 numbers"), std::string::npos)
        << e.what();
  }
  // In play: the level select cannot load, nor can the title.
  Harness h({.scene = "Level1", .extra_roots = {folder.dir.string()}});
  const std::size_t m = h.mark();
  h.engine().load_scene("LevelSelect");
  h.frames(2);
  EXPECT_TRUE(h.engine().has_quit());
  ASSERT_TRUE(h.engine().failure());
  EXPECT_NE(h.engine().failure()->find("Title.json: objects[0].pos"), std::string::npos) << *h.engine().failure();
  EXPECT_EQ(naming(h.logs(m), ".json").size(), 2u);
  EXPECT_EQ(h.events("quit", m).size(), 1u);
  EXPECT_TRUE(h.scenes(m).empty());
}

struct Booted {
  std::vector<std::string> console;
  std::unique_ptr<game::App> app;
  Booted(const std::string& trace_file, const std::string& data_dir) {
    eng::EngineOptions options;
    options.assets = GAME_ASSET_DIR;
    options.data_dir = data_dir;
    std::string error;
    app = game::boot({.platform = std::make_unique<plat::HeadlessPlatform>(plat::HeadlessOptions{640, 360}),
                      .jobs = std::make_unique<eng::ThreadJobs>(),
                      .engine = std::move(options),
                      .trace_file = trace_file,
                      .console = [this](double, const std::string& text, bool problem) {
                        if (problem) console.push_back(text);
                      }},
                     error);
    if (!app) throw std::runtime_error(error);
  }
};

// A full disk under the trace: the game stops at the first line that cannot go out, and says why.
TEST(BadTrace, ALineThatCannotBeWrittenStopsTheGame) {
  Booted b("/dev/full", "");
  eng::Engine& engine = *b.app->engine;
  // The stream's buffer goes out every few kilobytes: lines until it has.
  for (int i = 0; i < 1000 && !engine.has_quit(); ++i) {
    b.app->trace.emit("log", {{"text", std::string(100, 'x')}});
    engine.step({});
  }
  EXPECT_TRUE(engine.has_quit());
  const std::string why = "cannot write the trace /dev/full: No space left on device";
  EXPECT_EQ(engine.failure(), why);
  EXPECT_EQ(naming(b.console, "/dev/full"), std::vector<std::string>{why});
  EXPECT_FALSE(b.app->trace.close());

  // A trace shorter than the buffer fails as it is closed.
  eng::Trace short_trace;
  ASSERT_TRUE(short_trace.open_file("/dev/full"));
  short_trace.emit("scene");
  EXPECT_EQ(short_trace.write_error(), "");
  EXPECT_FALSE(short_trace.close());
  EXPECT_EQ(short_trace.write_error(), why);
}

// The child sees the toast and the trace has "file_error"; the console says it too, with the reason.
TEST(BadSave, AFailedSaveSaysItsReasonOnTheConsole) {
  // A data folder that is a file: no picture can be made in it.
  const fs::path not_a_folder = fs::temp_directory_path() / ("bad-save-" + std::to_string(::getpid()));
  std::ofstream(not_a_folder) << "a file";
  {
    Booted b("", not_a_folder.string());
    std::optional<eng::SaveResult> result;
    b.app->engine->save_screen("picture", [&](const eng::SaveResult& r) { result = r; });
    for (int i = 0; i < 60 && !result; ++i) b.app->engine->step({});
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->ok);
    EXPECT_FALSE(result->error.empty());
    EXPECT_EQ(naming(b.console, "picture"),
              std::vector<std::string>{"cannot save the picture " + not_a_folder.string() + "/picture.png: " +
                                       result->error});
  }
  fs::remove(not_a_folder);
}

}  // namespace
