#include "engine/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

FileOps FileOps::system() {
  FileOps ops;
  ops.mkstemp_fn = [](char* tmpl) { return ::mkstemp(tmpl); };
  ops.write_fn = [](int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
  };
  ops.fsync_fn = [](int fd) { return ::fsync(fd); };
  ops.close_fn = [](int fd) { return ::close(fd); };
  ops.link_fn = [](const char* from, const char* to) { return ::link(from, to); };
  return ops;
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kTempPrefix = ".saving-";

std::string describe(const char* step, int error) { return std::string(step) + ": " + std::strerror(error); }

// A save killed half-way (power, a crash) leaves its temporary file; on a small phone that space matters.
void remove_stale_temps(const std::string& folder) {
  std::error_code ec;
  const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kTempPrefix, 0) != 0 || name.size() != std::strlen(kTempPrefix) + 6) continue;
    std::error_code entry;
    if (it->is_regular_file(entry) && it->last_write_time(entry) < an_hour_ago && !entry)
      fs::remove(it->path(), entry);
  }
}

// A new temporary file in the folder; a vanished folder is made again. -1 with `error` when it cannot be.
int create_temp(const std::string& folder, const FileOps& ops, std::string& tmp, std::string& error) {
  tmp = folder + "/" + kTempPrefix + "XXXXXX";
  int fd = ops.mkstemp_fn(tmp.data());
  if (fd < 0 && errno == ENOENT) {
    // The data folder has gone (cleared by hand or by a cleaner app): make it again rather than lose the picture.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "create folder: " + ec.message();
      return -1;
    }
    tmp = folder + "/" + kTempPrefix + "XXXXXX";
    fd = ops.mkstemp_fn(tmp.data());
  }
  if (fd < 0) error = describe("create", errno);
  return fd;
}

// Every byte written and on the disk; what went wrong, or "".
std::string write_whole(int fd, const std::vector<std::uint8_t>& bytes, const FileOps& ops) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long n = ops.write_fn(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return describe("write", errno);
    // A write that takes nothing and says no error would loop forever; call it a full disk.
    if (n == 0) return describe("write", ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (ops.fsync_fn(fd) != 0) return describe("sync", errno);
  return {};
}

}  // namespace

SaveResult save_new_file(const std::string& folder, const std::string& stem, const std::string& ext,
                         const std::vector<std::uint8_t>& bytes, const FileOps& ops) {
  SaveResult result;
  if (folder.empty()) {
    result.error = "create: there is no data folder";
    return result;
  }
  std::string tmp;
  int fd = create_temp(folder, ops, tmp, result.error);
  if (fd < 0) return result;
  auto abandon = [&](const std::string& why) {
    if (fd >= 0) ops.close_fn(fd);
    ::unlink(tmp.c_str());
    result.error = why;
    return result;
  };
  if (const std::string why = write_whole(fd, bytes, ops); !why.empty()) return abandon(why);
  const int closed = ops.close_fn(fd);
  fd = -1;
  if (closed != 0) return abandon(describe("close", errno));
  ::chmod(tmp.c_str(), 0644);
  remove_stale_temps(folder);
  // link() refuses an existing name, so a picture taken meanwhile is never replaced.
  for (int n = 1; n < 10000; ++n) {
    const std::string name = folder + "/" + stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ext;
    if (ops.link_fn(tmp.c_str(), name.c_str()) == 0) {
      ::unlink(tmp.c_str());
      const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
      result.ok = true;
      result.path = name;
      return result;
    }
    if (errno != EEXIST) return abandon(describe("link", errno));
  }
  return abandon("no free name");
}

}  // namespace eng
