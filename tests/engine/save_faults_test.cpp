// Saving a new file when the disk fails: every failure is reported, leaves no partial or temporary file and keeps
// every earlier file byte for byte; odd but working disks (short or interrupted writes, taken names) still save.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "engine/files.hpp"
#include "engine/tmpfs_mount.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same bytes in every run, and the overflow of the unsigned seed is well
// defined. The byte is taken from bits 16 to 23, because the lowest bits of such a generator
// repeat after a few steps.
Bytes some_bytes(std::size_t n, unsigned seed) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return b;
}

// Stream buffer iterators do not skip white space, so the bytes come back unchanged. A file that
// cannot be opened reads as empty.
Bytes read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file that is already there. The stream closes at the end of the statement, so a
// snapshot taken next sees all the bytes.
void write_bytes(const fs::path& file, const Bytes& b) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Everything in a folder: files with their bytes, folders as "<dir>".
const Bytes kFolder = {'<', 'd', 'i', 'r', '>'};
// Names are relative to the folder, and hidden files are included, so a forgotten temporary file
// makes two snapshots differ. The map sorts by name, which makes the comparison independent of the
// order in which the disk lists its entries.
std::map<std::string, Bytes> snapshot(const fs::path& dir) {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    out[name] = e.is_directory() ? kFolder : read_bytes(e.path());
  }
  return out;
}

// The listing needs a descriptor of its own, which is counted too. It adds the same to each call,
// so the difference between two calls is still right.
int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Clears the folder first, because the loops use the same name again and a fatal check can leave a
// test before it has tidied up.
fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("save-faults-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const Bytes kEarlier = some_bytes(20000, 1);  // a picture saved before
// Large enough to need several writes in the cases that limit them: 13 of at most 4096 bytes, or
// 51 of at most 999.
const Bytes kPicture = some_bytes(50000, 2);  // the one being saved

// One disk fault: the function replaces one call in a set of file operations, and the other calls
// stay real.
struct SeamCase {
  const char* what;
  std::function<void(eng::FileOps&)> disk;
  const char* error;  // empty: the save works, as "Photo (2).png"
};

TEST(SaveFaults, EveryFailingCallIsReportedAndLeavesTheFolderAsItWas) {
  // Kept unchanged, because the replaced calls pass their work on to it. They hold it by
  // reference, so it must outlive them.
  const eng::FileOps real = eng::FileOps::system();
  // Fails as a system call does, with -1 and the reason in errno. The expected messages are the
  // step that failed and the system's text for that reason.
  auto fail_with = [](int error) {
    errno = error;
    return -1;
  };
  auto writes_fail = [&](int error) {
    // The number is captured by value, because this function outlives the call that made it; the
    // rest refers to locals of the test.
    return [&, error](eng::FileOps& o) {
      o.write_fn = [&, error](int, const void*, std::size_t) -> long { return fail_with(error); };
    };
  };
  // With a limit of 0 the write returns 0 and sets no error. The save must take that for a full
  // disk, as trying again would never end.
  auto writes_at_most = [&](std::size_t most) {
    return [&, most](eng::FileOps& o) {
      o.write_fn = [&, most](int fd, const void* d, std::size_t n) { return real.write_fn(fd, d, std::min(n, most)); };
    };
  };
  const SeamCase cases[] = {
      {"full at once", writes_fail(ENOSPC), "write: No space left on device"},
      {"full after two blocks",
       [&](eng::FileOps& o) {
         // The counter is shared through a pointer because the function may be copied, and because
         // a lambda that is not mutable cannot change its own captures. Two writes store 8192 of
         // the 50000 bytes and the third fails, so a partial file does exist to be cleaned up.
         o.write_fn = [&, calls = std::make_shared<int>(0)](int fd, const void* d, std::size_t n) -> long {
           if (++*calls > 2) return fail_with(ENOSPC);
           return real.write_fn(fd, d, std::min<std::size_t>(n, 4096));
         };
       },
       "write: No space left on device"},
      {"i/o error", writes_fail(EIO), "write: Input/output error"},
      {"a write that takes nothing", writes_at_most(0), "write: No space left on device"},
      {"sync fails", [&](eng::FileOps& o) { o.fsync_fn = [&](int) { return fail_with(EIO); }; },
       "sync: Input/output error"},
      {"close reports a late write error",
       [&](eng::FileOps& o) {
         o.close_fn = [&](int fd) {
           // The descriptor is really closed before the failure is reported; otherwise the count
           // of open descriptors below would be off by one.
           real.close_fn(fd);
           return fail_with(EIO);
         };
       },
       "close: Input/output error"},
      {"link fails", [&](eng::FileOps& o) { o.link_fn = [&](const char*, const char*) { return fail_with(EIO); }; },
       "link: Input/output error"},
      {"no descriptors left", [&](eng::FileOps& o) { o.mkstemp_fn = [&](char*) { return fail_with(EMFILE); }; },
       "create: Too many open files"},
      // Disks that are slow or odd but work.
      {"short writes", writes_at_most(999), ""},
      {"interrupted writes",
       [&](eng::FileOps& o) {
         o.write_fn = [&, calls = std::make_shared<int>(0)](int fd, const void* d, std::size_t n) -> long {
           // Every odd call is interrupted and every even one writes up to 8192 bytes. The picture
           // takes 7 real writes, so 14 calls in all.
           if (++*calls % 2) return fail_with(EINTR);
           return real.write_fn(fd, d, std::min<std::size_t>(n, 8192));
         };
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh_dir("seam");
    // This file takes the first name, so a save that works has to move on to "Photo (2).png", and
    // a save that fails has something it could damage.
    write_bytes(dir / "Photo.png", kEarlier);
    const auto before = snapshot(dir);
    const int descriptors = open_descriptors();
    // A new copy for each case, so that no fault carries over into the next.
    eng::FileOps ops = real;
    c.disk(ops);

    const eng::SaveResult r = eng::save_new_file(dir.string(), "Photo", ".png", kPicture, ops);
    // Checked before the branch, since a descriptor must not leak whether the save works or fails.
    EXPECT_EQ(open_descriptors(), descriptors) << "the temporary file is closed";
    if (*c.error) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(snapshot(dir), before);
    } else {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.path, (dir / "Photo (2).png").string());
      auto after = before;
      after["Photo (2).png"] = kPicture;
      EXPECT_EQ(snapshot(dir), after);
    }
    fs::remove_all(dir);
  }
}

// The name is free when the save looks and taken when it links. The real link call refuses a name
// that exists, so the save has to go on to the next number.
TEST(SaveFaults, APictureTakenMeanwhileIsNotReplaced) {
  const fs::path dir = fresh_dir("meanwhile");
  eng::FileOps ops = eng::FileOps::system();
  // Between the check and the link, another save takes the name.
  ops.link_fn = [&, first = std::make_shared<bool>(true)](const char* from, const char* to) {
    // Takes the name on the first call only, so the second attempt, for "Photo (2).png", goes
    // through.
    if (*first) write_bytes(to, kEarlier);
    *first = false;
    return ::link(from, to);
  };
  const eng::SaveResult r = eng::save_new_file(dir.string(), "Photo", ".png", kPicture, ops);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(snapshot(dir), (std::map<std::string, Bytes>{{"Photo.png", kEarlier}, {"Photo (2).png", kPicture}}));
  fs::remove_all(dir);
}

// One state of the disk before a save, and either the place where the picture must end up or the
// error.
struct FolderCase {
  const char* what;
  std::function<std::string(const fs::path& base)> prepare;  // makes the mess, returns the data folder
  const char* saved_as;  // relative to the base; empty: a failure
  const char* error;
};

TEST(SaveFaults, TheDataFolderAndTheNames) {
  const FolderCase cases[] = {
      {"a folder at the name",
       [](const fs::path& b) {
         fs::create_directory(b / "Photo.png");
         return b.string();
       },
       "Photo (2).png", ""},
      {"a folder and a file at the first names",
       [](const fs::path& b) {
         fs::create_directory(b / "Photo.png");
         write_bytes(b / "Photo (2).png", kEarlier);
         return b.string();
       },
       "Photo (3).png", ""},
      {"the data folder has gone", [](const fs::path& b) { return (b / "data").string(); }, "data/Photo.png", ""},
      {"the data folder and its parent have gone", [](const fs::path& b) { return (b / "share/data").string(); },
       "share/data/Photo.png", ""},
      {"a file where the data folder should be",
       [](const fs::path& b) {
         write_bytes(b / "data", kEarlier);
         return (b / "data").string();
       },
       "", "create: Not a directory"},
      {"a file where its parent should be",
       [](const fs::path& b) {
         write_bytes(b / "share", kEarlier);
         return (b / "share/data").string();
       },
       "", "create: Not a directory"},
      {"no data folder known", [](const fs::path&) { return std::string(); }, "", "create: there is no data folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = fresh_dir("folders");
    const std::string folder = c.prepare(base);
    // Taken after the preparation, so the folders and files it made count as things that must
    // stay.
    const auto before = snapshot(base);

    const eng::SaveResult r = eng::save_new_file(folder, "Photo", ".png", kPicture);
    auto after = before;
    // An empty string means that a failure is expected, and then the snapshot must equal the one
    // from before.
    if (*c.saved_as) {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.path, (base / c.saved_as).string());
      // The loop adds each parent folder up to the base: for share/data/Photo.png these are
      // share/data and share. A plain file name has an empty parent, so nothing is added.
      after[c.saved_as] = kPicture;
      // Folders made on the way show up too.
      for (fs::path p = fs::path(c.saved_as).parent_path(); !p.empty(); p = p.parent_path())
        after[p.string()] = kFolder;
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
    }
    EXPECT_EQ(snapshot(base), after);
    fs::remove_all(base);
  }
}

// An ordinary save also clears up after older ones. Age alone does not decide: .saving-notes is as
// old as the file that goes, but it has five characters after the dash where mkstemp puts six.
TEST(SaveFaults, TemporaryFilesOfAKilledSaveGoAfterAnHour) {
  const fs::path dir = fresh_dir("stale");
  write_bytes(dir / ".saving-AbC123", kEarlier);  // left by a save killed yesterday
  write_bytes(dir / ".saving-XyZ789", kEarlier);  // another save, still writing
  write_bytes(dir / ".saving-notes", kEarlier);   // not one of ours
  fs::last_write_time(dir / ".saving-AbC123", fs::file_time_type::clock::now() - std::chrono::hours(25));
  fs::last_write_time(dir / ".saving-notes", fs::file_time_type::clock::now() - std::chrono::hours(25));

  ASSERT_TRUE(eng::save_new_file(dir.string(), "Photo", ".png", kPicture).ok);
  EXPECT_EQ(snapshot(dir), (std::map<std::string, Bytes>{
                               {".saving-XyZ789", kEarlier}, {".saving-notes", kEarlier}, {"Photo.png", kPicture}}));
  fs::remove_all(dir);
}

// The same on a real, small file system: full, read-only, and a data folder that cannot be made again.
class SaveOnTmpfs : public ::testing::Test {
 protected:
  // Where the small disk cannot be mounted, the test is skipped with the reason, and its body does
  // not run.
  void SetUp() override {
    disk = std::make_unique<test::TmpfsMount>("save-faults", 256 * 1024);
    if (!disk->mounted()) GTEST_SKIP() << disk->error();
    dir = disk->dir();
  }
  void TearDown() override { disk.reset(); }

  // The same name and picture each time, so a second save that works becomes "Photo (2).png".
  eng::SaveResult save() { return eng::save_new_file(dir.string(), "Photo", ".png", kPicture); }

  std::unique_ptr<test::TmpfsMount> disk;
  fs::path dir;
};

TEST_F(SaveOnTmpfs, AFullDiskKeepsEveryEarlierPictureAndFreedSpaceSavesAgain) {
  ASSERT_TRUE(save().ok);
  // Something else nearly fills the disk.
  write_bytes(dir / "filler", Bytes(disk->free_bytes() - 16 * 1024, 7));
  const auto before = snapshot(dir);
  const std::size_t free_before = disk->free_bytes();
  // Makes sure that the disk really is too full, or the failure expected below would prove
  // nothing.
  ASSERT_LT(free_before, kPicture.size());

  const eng::SaveResult r = save();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "write: No space left on device");
  EXPECT_EQ(snapshot(dir), before);
  EXPECT_EQ(disk->free_bytes(), free_before) << "the partial file's space is given back";

  fs::remove(dir / "filler");
  const eng::SaveResult again = save();
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.path, (dir / "Photo (2).png").string());
  EXPECT_EQ(snapshot(dir), (std::map<std::string, Bytes>{{"Photo.png", kPicture}, {"Photo (2).png", kPicture}}));
}

TEST_F(SaveOnTmpfs, AReadOnlyDiskIsAFailureUntilItIsWritableAgain) {
  ASSERT_TRUE(save().ok);
  ASSERT_TRUE(disk->set_read_only(true));
  const eng::SaveResult r = save();
  EXPECT_FALSE(r.ok);
  // The failure comes when the temporary file is created, before any byte is written.
  EXPECT_EQ(r.error, "create: Read-only file system");
  EXPECT_EQ(snapshot(dir), (std::map<std::string, Bytes>{{"Photo.png", kPicture}}));

  ASSERT_TRUE(disk->set_read_only(false));
  EXPECT_TRUE(save().ok);
  EXPECT_EQ(snapshot(dir).size(), 2u);
}

TEST_F(SaveOnTmpfs, AVanishedFolderOnAReadOnlyDiskCannotBeMadeAgain) {
  ASSERT_TRUE(disk->set_read_only(true));
  const eng::SaveResult r = eng::save_new_file((dir / "data").string(), "Photo", ".png", kPicture);
  EXPECT_FALSE(r.ok);
  // Making the folder is a step of its own, with its own words in front of the system's reason.
  EXPECT_EQ(r.error, "create folder: Read-only file system");
  EXPECT_TRUE(fs::is_empty(dir));

  ASSERT_TRUE(disk->set_read_only(false));
  EXPECT_TRUE(eng::save_new_file((dir / "data").string(), "Photo", ".png", kPicture).ok);
  EXPECT_EQ(snapshot(dir), (std::map<std::string, Bytes>{{"data", kFolder}, {"data/Photo.png", kPicture}}));
}

}  // namespace
