#include "engine/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace eng {

FileOps FileOps::system() {
  FileOps ops;
  ops.mkstemp_fn = [](char* tmpl) { return ::mkstemp(tmpl); };
  ops.write_fn = [](int fd, const void* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
  };
  ops.fsync_fn = [](int fd) { return ::fsync(fd); };
  ops.close_fn = [](int fd) { return ::close(fd); };
  return ops;
}

namespace {
std::string describe(const char* step) { return std::string(step) + ": " + std::strerror(errno); }
}  // namespace

SaveResult save_new_file(const std::string& folder, const std::string& stem, const std::string& ext,
                         const std::vector<std::uint8_t>& bytes, const FileOps& ops) {
  SaveResult result;
  std::string tmp = folder + "/.saving-XXXXXX";
  int fd = ops.mkstemp_fn(tmp.data());
  if (fd < 0) {
    result.error = describe("create");
    return result;
  }
  auto abandon = [&](const std::string& why) {
    if (fd >= 0) ops.close_fn(fd);
    ::unlink(tmp.c_str());
    result.error = why;
    return result;
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long n = ops.write_fn(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon(describe("write"));
    done += static_cast<std::size_t>(n);
  }
  if (ops.fsync_fn(fd) != 0) return abandon(describe("sync"));
  const int closed = ops.close_fn(fd);
  fd = -1;
  if (closed != 0) return abandon(describe("close"));
  ::chmod(tmp.c_str(), 0644);
  // link() refuses an existing name, so a picture taken meanwhile is never replaced.
  for (int n = 1; n < 10000; ++n) {
    const std::string name = folder + "/" + stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ext;
    if (::link(tmp.c_str(), name.c_str()) == 0) {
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
    if (errno != EEXIST) return abandon(describe("link"));
  }
  return abandon("no free name");
}

}  // namespace eng
