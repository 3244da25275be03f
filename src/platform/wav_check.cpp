/*
 * Walks a RIFF file's chunks from byte 12 and returns at the first fault, or with an empty string
 * at the first data chunk that fits in the file. Sample bytes are never read: their length is only
 * compared with the file's size, taken up front by seeking to the end.
 */
#include "platform/wav_check.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace plat {
namespace {

// Little-endian whatever the host's order; the top byte is widened first, since shifting it as an
// int could reach the sign bit.
std::uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::string wav_problem(const std::string& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return "cannot open the file";
  auto read = [&](unsigned char* into, std::size_t n) { return std::fread(into, 1, n, f.get()) == n; };
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return "cannot open the file";
  const long end = std::ftell(f.get());
  if (end < 0) return "cannot open the file";
  const auto size = static_cast<std::uint64_t>(end);
  std::rewind(f.get());
  unsigned char head[12];
  if (!read(head, 12)) return "too short for a WAV header";
  if (std::string(reinterpret_cast<char*>(head), 4) != "RIFF" || std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return "not a RIFF/WAVE file";
  bool have_format = false;
  std::uint64_t at = 12;
  while (at + 8 <= size) {
    unsigned char chunk[8];
    // Seeks afresh for each chunk, as reading a fmt body leaves the position inside it.
    if (std::fseek(f.get(), static_cast<long>(at), SEEK_SET) != 0 || !read(chunk, 8)) break;
    const std::string id(reinterpret_cast<char*>(chunk), 4);
    const std::uint64_t length = u32(chunk + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (length < 16 || !read(fmt, 16)) return "a broken fmt chunk";
      const std::uint16_t format = u16(fmt), channels = u16(fmt + 2), bits = u16(fmt + 14);
      if (format != 1) return "not uncompressed PCM (format " + std::to_string(format) + ")";
      if (channels < 1 || channels > 2) return std::to_string(channels) + " channels";
      if (bits != 8 && bits != 16) return std::to_string(bits) + "-bit samples";
      if (u32(fmt + 4) == 0) return "a sample rate of 0";
      have_format = true;
    } else if (id == "data") {
      if (!have_format) return "sound data before its format";
      // The sum is 64-bit, so a length near 4 GiB cannot wrap round and pass.
      if (at + 8 + length > size) return "cut short: the data chunk needs " + std::to_string(length) + " bytes";
      return {};
    }
    // Chunks are padded to even sizes: a length of 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return have_format ? "no data chunk" : "no fmt chunk";
}

}  // namespace plat
