#include "platform/png_codec.hpp"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat {

namespace {

std::vector<std::uint8_t> encode(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                                 png_uint_32 format) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height) * std::size_t(channels))
    return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const ImageRgb& image) {
  return encode(image.width, image.height, image.pixels, 3, PNG_FORMAT_RGB);
}

std::vector<std::uint8_t> encode_png(const ImageRgba& image) {
  return encode(image.width, image.height, image.pixels, 4, PNG_FORMAT_RGBA);
}

namespace {

// No picture of the game's comes near these (an 8K screen's picture is 33 M pixels); a damaged header must not make
// the reader ask for gigabytes.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 25;

bool too_large(std::uint32_t width, std::uint32_t height, std::string* error) {
  if (width <= kMaxSide && height <= kMaxSide && std::uint64_t(width) * height <= kMaxPixels) return false;
  if (error) *error = "a PNG of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
  return true;
}

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string chunk_name(const std::uint8_t* type) {
  const bool letters =
      std::all_of(type, type + 4, [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
  return letters ? "a " + std::string(type, type + 4) + " chunk" : "a chunk";
}

// libpng allocates a chunk's length before it reads the chunk (a length field of 1 GB in a file of 100 bytes:
// 1 GB), and it inflates text and keeps it and the suggested palettes for the caller (up to 8 MB a chunk, a
// thousand chunks); its simplified API, which reads every kind, makes its own limits mere warnings. So the file is
// walked first: a chunk that runs past the data is refused (false and why), and those chunks, none of the
// picture, are left out of `copy`, which stays empty when the file can go to libpng as it is.
bool walk_chunks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& copy, std::string& error) {
  // Not a PNG: libpng says so.
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
  std::size_t kept_to = 0;  // the copy holds the file up to here
  for (std::size_t at = 8; at < size;) {
    if (size - at < 12) {
      error = "the file ends inside a chunk's header (" + std::to_string(size - at) + " bytes after the last chunk)";
      return false;
    }
    const std::uint32_t length = be32(data + at);
    const std::uint8_t* type = data + at + 4;
    if (length > size - at - 12) {
      error = chunk_name(type) + " of " + std::to_string(length) + " bytes runs past the end of the data (" +
              std::to_string(size - at - 12) + " bytes left)";
      return false;
    }
    const std::size_t end = at + 12 + length;
    const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (at > 8 && (is("tEXt") || is("zTXt") || is("iTXt") || is("sPLT"))) {
      copy.insert(copy.end(), data + kept_to, data + at);
      kept_to = end;
    }
    at = end;
    if (is("IEND")) break;
  }
  if (kept_to > 0) copy.insert(copy.end(), data + kept_to, data + size);
  return true;
}

// Reads a PNG into pixels of `format`, by libpng.
template <typename Image>
std::optional<Image> decode(const std::uint8_t* data, std::size_t size, png_uint_32 format,
                            std::string* error = nullptr) {
  std::vector<std::uint8_t> copy;
  std::string walk_error;
  if (!walk_chunks(data, size, copy, walk_error)) {
    if (error) *error = walk_error;
    return std::nullopt;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  const bool copied = !copy.empty();
  if (!png_image_begin_read_from_memory(&png, copied ? copy.data() : data, copied ? copy.size() : size)) {
    if (error) *error = png.message;
    return std::nullopt;
  }
  if (too_large(png.width, png.height, error)) {
    png_image_free(&png);
    return std::nullopt;
  }
  const bool opaque = (png.format & PNG_FORMAT_FLAG_ALPHA) == 0;
  png.format = format;
  Image out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  if constexpr (requires { out.opaque; }) out.opaque = opaque;
  out.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

template <int Filter>
int predict(int a, int b, int ul) {
  if constexpr (Filter == 1) return a;
  if constexpr (Filter == 2) return b;
  if constexpr (Filter == 3) return (a + b) >> 1;
  if constexpr (Filter == 4) {
    // Selects rather than branches: on a picture's pixels the branches guess wrong half of the time.
    const int pa = std::abs(b - ul), pb = std::abs(a - ul), pc = std::abs(a + b - 2 * ul);
    const int nearer = pb < pa ? b : a, distance = pb < pa ? pb : pa;
    return pc < distance ? ul : nearer;
  }
  return 0;
}

// Undoes one row's filter, writing four bytes a pixel in the wanted order. `up` is the row above as written
// (zeros above the first).
template <int Bpp, bool Swap, int Filter>
void unfilter_row(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* up, int width) {
  // Where each of the file's channels goes among the four written.
  constexpr int kTo[4] = {Swap ? 2 : 0, 1, Swap ? 0 : 2, 3};
  // The pixel to the left and the one above it, kept in registers: each pixel waits only on the one before.
  int left[Bpp] = {}, up_left[Bpp] = {};
  for (int x = 0; x < width; ++x, in += Bpp, out += 4, up += 4) {
    // All of a pixel's bytes are read before any is written: its pixel may lie over them (see decode_plain).
    std::uint8_t filtered[Bpp];
    std::memcpy(filtered, in, Bpp);
#pragma GCC unroll 4
    for (int c = 0; c < Bpp; ++c) {
      const int above = up[kTo[c]];
      const int value = std::uint8_t(filtered[c] + predict<Filter>(left[c], above, up_left[c]));
      out[kTo[c]] = std::uint8_t(value);
      left[c] = value;
      up_left[c] = above;
    }
    if constexpr (Bpp == 3) out[3] = 255;
  }
}

template <int Bpp, bool Swap>
bool unfilter_all(const std::uint8_t* raw, int width, int height, std::uint8_t* out) {
  const std::size_t n = std::size_t(width) * Bpp, written = std::size_t(width) * 4;
  const std::vector<std::uint8_t> zeros(written, 0);
  const std::uint8_t* up = zeros.data();
  for (int y = 0; y < height; ++y, raw += n + 1, out += written) {
    // Each filter its own loop, so that the choice is made once a row.
    switch (raw[0]) {
      case 0: unfilter_row<Bpp, Swap, 0>(raw + 1, out, up, width); break;
      case 1: unfilter_row<Bpp, Swap, 1>(raw + 1, out, up, width); break;
      case 2: unfilter_row<Bpp, Swap, 2>(raw + 1, out, up, width); break;
      case 3: unfilter_row<Bpp, Swap, 3>(raw + 1, out, up, width); break;
      case 4: unfilter_row<Bpp, Swap, 4>(raw + 1, out, up, width); break;
      default: return false;
    }
    up = out;
  }
  return true;
}

// The fast way, for the two kinds the game's art comes in. Anything else, a damaged file too, is left to libpng
// (nullopt with no error), so that what is read, or refused and why, is libpng's answer (after the walk above);
// only a size no image of the game's has is refused here.
std::optional<ImageRgba> decode_plain(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                      std::string& error) {
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  int bpp = 0;
  bool srgb = false, gamma = false;
  std::vector<std::uint8_t> idat;
  bool ended = false;
  for (std::size_t at = 8; !ended;) {
    if (size - at < 12) return std::nullopt;
    const std::uint32_t length = be32(data + at);
    if (length > size - at - 12) return std::nullopt;
    const std::uint8_t* type = data + at + 4;
    const std::uint8_t* body = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != be32(body + length)) return std::nullopt;
    const auto is = [&](const char* name) { return std::memcmp(type, name, 4) == 0; };
    if (at == 8 && !is("IHDR")) return std::nullopt;
    if (is("IHDR")) {
      if (length != 13 || at != 8) return std::nullopt;
      width = be32(body);
      height = be32(body + 4);
      if (width == 0 || height == 0) return std::nullopt;
      if (too_large(width, height, &error)) return std::nullopt;
      const std::uint8_t depth = body[8], colour = body[9];
      if (body[10] != 0 || body[11] != 0) return std::nullopt;
      if (depth != 8 || (colour != 2 && colour != 6) || body[12] != 0) return std::nullopt;
      bpp = colour == 6 ? 4 : 3;
    } else if (is("IDAT")) {
      idat.insert(idat.end(), body, body + length);
    } else if (is("IEND")) {
      ended = true;
    } else if (is("tRNS")) {
      return std::nullopt;  // a transparent colour: libpng makes it alpha
    } else if (is("sRGB")) {
      srgb = true;
    } else if (is("gAMA")) {
      gamma = true;
    } else if ((type[0] & 0x20) == 0 && !is("PLTE")) {
      return std::nullopt;  // a critical chunk this reader does not know
    }
    at += 12 + length;
  }
  // libpng converts a file of another gamma to sRGB.
  if (gamma && !srgb) return std::nullopt;
  if (idat.empty()) return std::nullopt;
  const std::size_t stride = std::size_t(width) * std::size_t(bpp) + 1;
  // One buffer for both the inflated rows and the pixels, the rows at its end, so that half the memory is fresh
  // pages (which cost more than the work itself). A pixel is written only over bytes read already: pixel x of row
  // y ends at or before where pixel x + 1 of that row starts in the rows.
  const std::size_t pixels = std::size_t(width) * height * 4, rows = stride * height;
  ImageRgba image;
  image.width = int(width);
  image.height = int(height);
  image.opaque = bpp == 3;
  image.pixels.resize(std::max(pixels, rows));
  std::uint8_t* raw = image.pixels.data() + (image.pixels.size() - rows);
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!inflater) return std::nullopt;
  // The data must fill the rows exactly: no more, no less.
  if (libdeflate_zlib_decompress(inflater.get(), idat.data(), idat.size(), raw, rows, nullptr) != LIBDEFLATE_SUCCESS)
    return std::nullopt;
  const bool swap = order == ChannelOrder::bgra;
  std::uint8_t* out = image.pixels.data();
  const bool done = bpp == 4 ? (swap ? unfilter_all<4, true>(raw, image.width, image.height, out)
                                     : unfilter_all<4, false>(raw, image.width, image.height, out))
                             : (swap ? unfilter_all<3, true>(raw, image.width, image.height, out)
                                     : unfilter_all<3, false>(raw, image.width, image.height, out));
  image.pixels.resize(pixels);
  if (!done) return std::nullopt;
  return image;
}

}  // namespace

std::optional<ImageRgba> decode_png(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                    std::string& error) {
  error.clear();
  if (auto image = decode_plain(data, size, order, error)) return image;
  if (!error.empty()) return std::nullopt;
  return decode<ImageRgba>(data, size, order == ChannelOrder::bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA, &error);
}

std::optional<ImageRgb> decode_png_rgb(const std::vector<std::uint8_t>& bytes) {
  return decode<ImageRgb>(bytes.data(), bytes.size(), PNG_FORMAT_RGB);
}

}  // namespace plat
