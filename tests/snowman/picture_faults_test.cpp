// The showcase's picture on a disk that fails for real: full, read-only, a data folder that has gone, names taken
// by folders. Every failure shows the failure toast, loses no earlier picture, leaves nothing half-written, and the
// game goes on; once the disk is fine again the next picture is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "engine/tmpfs_mount.hpp"
#include "snowman.hpp"

namespace {

namespace fs = std::filesystem;
using test::Harness;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kClock = "2024-03-05 13:07:09";
constexpr const char* kFailed = "Could not save the photo";

struct Shot {
  std::vector<eng::Json> files, errors, toasts;
};

// Taps the camera button and lets the picture sequence, the write and its toast finish: the capture comes 1.3 s
// after the tap, whether the write is done at once or on another thread.
Shot tap_camera(Harness& h) {
  const std::size_t m = h.mark();
  h.tap("DownloadBtn");
  h.advance(2.0);
  return {h.events("file", m), h.events("file_error", m), h.events("toast", m)};
}

void write_bytes(const fs::path& file, const Bytes& b) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Everything under a folder: files with their bytes, folders as "<dir>".
const Bytes kFolder = {'<', 'd', 'i', 'r', '>'};
std::map<std::string, Bytes> snapshot(const fs::path& dir) {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_directory() ? kFolder : snow::read_bytes(e.path().string());
  return out;
}

// The camera button, the music button and the rest are back, and a tap is heard.
void expect_game_goes_on(Harness& h) {
  for (const char* back : {"DownloadBtn", "MG_btn", "Top UI", "Right_UI"}) EXPECT_TRUE(h.obj(back).active()) << back;
  const std::size_t m = h.mark();
  h.tap("MusicBtn");
  EXPECT_EQ(h.sounds(m), std::vector<std::string>{"Audio/click"});
  h.tap("MusicBtn");  // sound back on
}

void expect_failed(const Shot& s) {
  EXPECT_TRUE(s.files.empty());
  EXPECT_EQ(s.errors.size(), 1u);
  ASSERT_EQ(s.toasts.size(), 1u);
  EXPECT_EQ(s.toasts[0]["text"], kFailed);
}

void expect_saved(const Shot& s, const std::string& folder) {
  EXPECT_TRUE(s.errors.empty()) << (s.errors.empty() ? "" : s.errors[0].dump());
  ASSERT_EQ(s.files.size(), 1u);
  EXPECT_EQ(fs::path(s.files[0]["path"].get<std::string>()).parent_path(), fs::path(folder));
  ASSERT_EQ(s.toasts.size(), 1u);
  EXPECT_EQ(s.toasts[0]["text"], "Photo saved at  " + folder);
}

class PictureOnTmpfs : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = std::make_unique<test::TmpfsMount>("picture", 8 * 1024 * 1024);
    if (!disk->mounted()) GTEST_SKIP() << disk->error();
  }
  void TearDown() override { disk.reset(); }

  // A game in the showcase that saves into `folder`.
  std::unique_ptr<Harness> showcase(const std::string& folder) {
    auto h = std::make_unique<Harness>(
        test::HarnessOptions{.width = 960, .height = 540, .scene = "Level3", .clock = kClock, .data_dir = folder});
    snow::reach_showcase(*h);
    return h;
  }

  std::unique_ptr<test::TmpfsMount> disk;
};

TEST_F(PictureOnTmpfs, AFullDiskFailsAndAfterFreeingSpaceTheNextPictureIsSaved) {
  const fs::path dir = disk->dir();
  auto h = showcase(dir.string());
  const Shot first = tap_camera(*h);
  expect_saved(first, dir.string());
  const std::size_t picture = snow::read_bytes(first.files[0]["path"]).size();
  // Another app nearly fills the disk: less room than a picture takes.
  const std::size_t filler = disk->free_bytes() - picture / 2;
  write_bytes(dir / "filler", Bytes(filler, 7));
  const auto before = snapshot(dir);
  const std::size_t free_before = disk->free_bytes();

  const Shot full = tap_camera(*h);
  expect_failed(full);
  ASSERT_EQ(full.errors.size(), 1u);
  EXPECT_NE(full.errors[0]["error"].get<std::string>().find("No space left on device"), std::string::npos)
      << full.errors[0];
  EXPECT_EQ(snapshot(dir), before);
  EXPECT_EQ(disk->free_bytes(), free_before);
  expect_game_goes_on(*h);

  fs::remove(dir / "filler");
  const Shot again = tap_camera(*h);
  expect_saved(again, dir.string());
  auto after = before;
  after.erase("filler");
  EXPECT_EQ(snapshot(dir).size(), 2u);
  for (const auto& [name, bytes] : after) EXPECT_EQ(snapshot(dir).at(name), bytes) << name;
}

TEST_F(PictureOnTmpfs, AReadOnlyDataFolderFailsUntilItIsWritableAgain) {
  const fs::path dir = disk->dir();
  auto h = showcase(dir.string());
  expect_saved(tap_camera(*h), dir.string());
  const auto before = snapshot(dir);
  ASSERT_TRUE(disk->set_read_only(true));

  const Shot shot = tap_camera(*h);
  expect_failed(shot);
  ASSERT_EQ(shot.errors.size(), 1u);
  EXPECT_NE(shot.errors[0]["error"].get<std::string>().find("Read-only file system"), std::string::npos)
      << shot.errors[0];
  EXPECT_EQ(snapshot(dir), before);
  expect_game_goes_on(*h);

  ASSERT_TRUE(disk->set_read_only(false));
  expect_saved(tap_camera(*h), dir.string());
  EXPECT_EQ(snapshot(dir).size(), 2u);
}

TEST_F(PictureOnTmpfs, AVanishedDataFolderIsMadeAgainUnlessItsDiskIsReadOnly) {
  const fs::path folder = fs::path(disk->dir()) / "winter-dress-up";
  fs::create_directory(folder);
  auto h = showcase(folder.string());
  fs::remove(folder);  // cleared while the game runs

  ASSERT_TRUE(disk->set_read_only(true));
  const Shot shot = tap_camera(*h);
  expect_failed(shot);
  EXPECT_TRUE(fs::is_empty(disk->dir()));
  expect_game_goes_on(*h);

  ASSERT_TRUE(disk->set_read_only(false));
  const Shot again = tap_camera(*h);
  expect_saved(again, folder.string());
  EXPECT_EQ(snapshot(folder).size(), 1u);
}

TEST(PictureFaults, FoldersAtThePicturesNamesAreSkippedAndAFileAtTheDataFolderIsAFailure) {
  const fs::path base = snow::fresh_dir("picture-faults");
  // Folders at every name the next few seconds would give.
  Harness h({.width = 960, .height = 540, .scene = "Level3", .clock = kClock, .data_dir = base.string()});
  snow::reach_showcase(h);
  const auto start = *eng::parse_time(kClock);
  for (int s = 0; s < 4; ++s) {
    const auto at = eng::add_seconds(start, h.time() + s);
    fs::create_directory(base / ("Quellory " + eng::format_time(at, "dd-MM-yyyy_hh-mm-ss") + ".png"));
  }
  const auto before = snapshot(base);
  const Shot shot = tap_camera(h);
  expect_saved(shot, base.string());
  const std::string saved = fs::path(shot.files[0]["path"].get<std::string>()).filename().string();
  EXPECT_NE(saved.find(" (2).png"), std::string::npos) << saved;
  EXPECT_TRUE(before.count(saved.substr(0, saved.size() - 8) + ".png")) << saved;
  auto after = before;
  after[saved] = snow::read_bytes((base / saved).string());
  EXPECT_EQ(snapshot(base), after) << "the folders stay as they were";

  // A file where the data folder should be.
  const fs::path blocked = snow::fresh_dir("picture-faults-file");
  write_bytes(blocked / "winter-dress-up", Bytes{'n', 'o', 't', 'e'});
  Harness g({.width = 960, .height = 540, .scene = "Level3", .clock = kClock,
             .data_dir = (blocked / "winter-dress-up").string()});
  snow::reach_showcase(g);
  expect_failed(tap_camera(g));
  EXPECT_EQ(snapshot(blocked), (std::map<std::string, Bytes>{{"winter-dress-up", Bytes{'n', 'o', 't', 'e'}}}));
  expect_game_goes_on(g);
  fs::remove_all(base);
  fs::remove_all(blocked);
}

}  // namespace
