/*
 * Moves whole files between disk and memory in binary mode, reporting failure by return value.
 */
#include "platform/file_bytes.hpp"

#include <cstdio>
#include <memory>

namespace plat {
namespace {

struct Close {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Close>;

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::string bytes;
  char chunk[1 << 14];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, f.get())) bytes.append(chunk, n);
  // fread returns 0 at the end and on errors alike; only this keeps a partial read from passing as
  // whole.
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

bool write_file(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  // Closing comes first so that it happens even after a short write; its flush can fail too.
  return std::fclose(f) == 0 && written;
}

}  // namespace plat
