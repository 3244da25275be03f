/*
 * Takes a picture's size from the first 24 bytes of its file, or loads the whole file and hands it
 * to decode_png for the pixels; failure is nullopt, with the reason in `error`.
 */
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/file_bytes.hpp"
#include "platform/png_codec.hpp"

// Reading a PNG's size, or its file, needs no PNG library, so the browser build, which has none, shares this.
namespace plat {

std::optional<Size> png_size(const std::string& file, std::string& error) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    error = "cannot open the file";
    return std::nullopt;
  }
  // Signature (8 bytes), chunk length (4), chunk type (4), then width and height, big-endian, at
  // 16 and 20.
  unsigned char head[24];
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got < sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  auto u32 = [&](int at) { return std::uint32_t(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  const std::uint32_t w = u32(16), h = u32(20);
  // Bounds each side, not their product: 16384x16384 passes here, but decode_png refuses it as
  // over 2^25 pixels. The casts to int below rely on this bound.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) {
    error = "a PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    return std::nullopt;
  }
  return Size{int(w), int(h)};
}

std::optional<ImageRgba> decode_png_file(const std::string& file, std::string& error, ChannelOrder order) {
  const auto bytes = read_file(file);
  if (!bytes) {
    error = "cannot open the file";
    return std::nullopt;
  }
  return decode_png(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), order, error);
}

// The reason for a failure is dropped.
std::optional<ImageRgba> decode_png_file(const std::string& file) {
  std::string error;
  return decode_png_file(file, error);
}

}  // namespace plat
