#pragma once
// Saving files so that nothing is ever half-written or silently replaced.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct SaveResult {
  bool ok = false;
  std::string path;   // where the file now is
  std::string error;  // why it is not
};

// The system calls a save goes through; tests replace them to play a full or failing disk.
struct FileOps {
  std::function<int(char* tmpl)> mkstemp_fn;
  std::function<long(int fd, const void* data, std::size_t size)> write_fn;
  std::function<int(int fd)> fsync_fn;
  std::function<int(int fd)> close_fn;
  std::function<int(const char* from, const char* to)> link_fn;
  static FileOps system();
};

// Writes `bytes` into `folder` under `stem` + `ext`; if that name is taken (by anything, a folder too), under
// "stem (2)ext", "stem (3)ext"... Writes a temporary file in the same folder, checks every write, syncs, then links
// it into place, so a failure leaves no partial file and never replaces an earlier one. A folder that has vanished
// is made again. Temporary files that a killed save left behind more than an hour ago are removed.
SaveResult save_new_file(const std::string& folder, const std::string& stem, const std::string& ext,
                         const std::vector<std::uint8_t>& bytes, const FileOps& ops = FileOps::system());

}  // namespace eng
