#pragma once
// A small tmpfs of a test's own, to play a full or read-only disk on a real file system. Mounting needs root (CI
// runs as root); elsewhere the test is skipped with the reason. Also used by the snowman level's picture tests.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test {

class TmpfsMount {
 public:
  // Mounts a tmpfs of `bytes` at a fresh folder; on failure `error()` says why and nothing is mounted.
  TmpfsMount(const std::string& name, std::size_t bytes) : options_("size=" + std::to_string(bytes)) {
    dir_ = (std::filesystem::temp_directory_path() / ("tmpfs-" + std::to_string(::getpid()) + "-" + name)).string();
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
      error_ = "cannot make " + dir_ + ": " + ec.message();
    } else if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
      error_ = "cannot mount a tmpfs at " + dir_ + ": " + std::strerror(errno) + " (needs root)";
    } else {
      mounted_ = true;
    }
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& dir() const { return dir_; }

  bool set_read_only(bool read_only) {
    const unsigned long flags = MS_REMOUNT | (read_only ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
  }

  // Free bytes left on the file system.
  std::size_t free_bytes() const { return std::filesystem::space(dir_).available; }

 private:
  std::string dir_, options_, error_;
  bool mounted_ = false;
};

}  // namespace test
