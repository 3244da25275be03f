// Sprite and sound files that are missing or broken: each is logged once, naming its path and file, and the game
// goes on without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.hpp"
#include "engine/thread_jobs.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/png_codec.hpp"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, since a file may be the first in its folder. The temporary
// stream closes before the return, so the bytes are on disk when the engine boots.
void write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The characters alone, without a terminating zero, so the result can also begin a binary file
// such as the WAV.
std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// The engine holds pointers to the platform, trace and jobs, so they are declared before it and
// outlive it.
struct BrokenAssets : ::testing::Test {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("broken-assets-" + std::to_string(getpid()));
  plat::HeadlessPlatform platform{{320, 180, false, root.string()}};
  eng::Trace trace;
  eng::ThreadJobs jobs;
  std::unique_ptr<eng::Engine> engine;

  void SetUp() override {
    fs::remove_all(root);
    plat::ImageRgb green{8, 8, std::vector<std::uint8_t>(8 * 8 * 3, 200)};
    const auto png = plat::encode_png(green);
    write(root / "Sprites/Broken/Good.png", png);
    // The PNG signature (8 bytes) and header chunk (25) end at byte 33, so a cut at 40 leaves the
    // picture's size readable.
    write(root / "Sprites/Broken/Cut.png", {png.begin(), png.begin() + 40});  // a whole header, half the pixels
    write(root / "Sprites/Broken/Text.png", text("this is no picture"));
    write(root / "Audio/notwav.wav", text("ID3 an mp3, really"));
    // A WAV whose data chunk says it holds more than the file has.
    std::vector<std::uint8_t> wav = text("RIFF");
    for (int b : {0x24, 0, 0, 0}) wav.push_back(std::uint8_t(b));
    for (char c : std::string("WAVEfmt ")) wav.push_back(std::uint8_t(c));
    // Little-endian format fields: 16 bytes long, PCM, one channel, 44100 Hz, 88200 bytes a
    // second, 2 bytes a sample, 16 bits. They are valid, so only the data length is wrong.
    for (int b : {16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xac, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0}) wav.push_back(std::uint8_t(b));
    for (char c : std::string("data")) wav.push_back(std::uint8_t(c));
    // The length reads 0x1000, or 4096, but four bytes follow.
    for (int b : {0x00, 0x10, 0, 0, 1, 2, 3, 4}) wav.push_back(std::uint8_t(b));
    write(root / "Audio/cut.wav", wav);
    write(root / "scenes/Broken.json", text(R"({
      "objects": [
        { "name": "Good", "sprite": "Sprites/Broken/Good" },
        { "name": "Cut", "sprite": "Sprites/Broken/Cut" },
        { "name": "Text", "sprite": "Sprites/Broken/Text" },
        { "name": "Gone", "sprite": "Sprites/Broken/Gone" },
        { "name": "Player", "sound": { "clip": "Audio/cut" } },
        { "name": "Other", "sound": { "clip": "Audio/notwav" } }
      ] })"));
    eng::EngineOptions options;
    options.assets = root.string();
    engine = std::make_unique<eng::Engine>(eng::EngineDef{
        .platform = &platform, .trace = &trace, .jobs = &jobs, .options = options});
    // Booting must succeed despite the broken files; if it fails, the test body does not run.
    ASSERT_TRUE(engine->boot("Broken"));
  }
  void TearDown() override {
    // The engine goes before the folder it loads from.
    engine.reset();
    fs::remove_all(root);
  }
  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (const auto& e : trace.events())
      if (e["event"] == "log") out.push_back(e["text"]);
    return out;
  }
  // Exactly one whole-line match: a missing report fails, and so does a repeated one.
  bool logged(const std::string& line) const {
    const auto all = logs();
    return std::count(all.begin(), all.end(), line) == 1;
  }
};

TEST_F(BrokenAssets, EachBrokenFileIsLoggedOnceWithItsPathAndTheGameGoesOn) {
  const std::string dir = root.string();
  // What the header or the file's absence tells is known at the load.
  EXPECT_TRUE(logged("cannot load sprite Sprites/Broken/Text: " + dir + "/Sprites/Broken/Text.png: not a PNG file"));
  EXPECT_TRUE(logged("cannot load sprite Sprites/Broken/Gone: no file Sprites/Broken/Gone.png in the assets"));
  EXPECT_TRUE(logged("cannot load sound Audio/cut: " + dir +
                     "/Audio/cut.wav: cut short: the data chunk needs 4096 bytes"));
  EXPECT_TRUE(logged("cannot load sound Audio/notwav: " + dir + "/Audio/notwav.wav: not a RIFF/WAVE file"));
  // A broken neighbour does not stop a good sprite from loading, and an object whose picture
  // failed still exists, with a null sprite.
  EXPECT_NE(engine->find("Good").get()->sprite->sprite, nullptr);
  EXPECT_EQ(engine->find("Text").get()->sprite->sprite, nullptr);

  // Broken pixels behind a good header show when the image decodes, at the latest when it is first drawn.
  const plat::ImageRgb frame = engine->screenshot();
  EXPECT_EQ(frame.width, 320);
  // Further frames give a repeated report the chance to show up in the count below.
  for (int i = 0; i < 3; ++i) engine->step({});
  const auto all = logs();
  const std::string cut = "cannot load sprite Sprites/Broken/Cut: " + dir + "/Sprites/Broken/Cut.png: ";
  // Only the start of the line is compared, which leaves the decoder's own reason open.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const std::string& l) { return l.rfind(cut, 0) == 0; }), 1)
      << ::testing::PrintToString(all);
  // Asking again for the missing sprite gives null and must add no line to those already
  // collected.
  EXPECT_EQ(engine->load_sprite("Sprites/Broken/Gone"), nullptr);
  EXPECT_EQ(logs().size(), all.size()) << "a broken file is reported once";
}

}  // namespace
