#include "platform/png_codec.hpp"

#include <libdeflate.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// Reads a PNG opened by `begin` into pixels of `format`.
template <typename Image, typename Begin>
std::optional<Image> decode(Begin begin, png_uint_32 format, std::string* error = nullptr) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!begin(&png)) {
    if (error) *error = png.message;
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

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

constexpr std::uint32_t kMaxSide = 16384;

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; `prev` is the row above, already undone (zeros above the first).
template <int Bpp>
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - Bpp]);
      return true;
    case 2:
      for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < Bpp; ++i) row[i] = std::uint8_t(row[i] + (prev[i] >> 1));
      for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - Bpp] + prev[i]) >> 1));
      return true;
    case 4:
      for (std::size_t i = 0; i < Bpp; ++i) row[i] = std::uint8_t(row[i] + prev[i]);
      for (std::size_t i = Bpp; i < n; ++i)
        row[i] = std::uint8_t(row[i] + paeth(row[i - Bpp], prev[i], prev[i - Bpp]));
      return true;
    default:
      return false;
  }
}

template <int Bpp>
bool unfilter_all(std::vector<std::uint8_t>& raw, int width, int height, ChannelOrder order, std::uint8_t* out) {
  const std::size_t n = std::size_t(width) * Bpp;
  std::vector<std::uint8_t> zeros(n, 0);
  const std::uint8_t* prev = zeros.data();
  const bool swap = order == ChannelOrder::bgra;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = raw.data() + std::size_t(y) * (n + 1);
    std::uint8_t* row = line + 1;
    if (!unfilter<Bpp>(line[0], row, prev, n)) return false;
    std::uint8_t* o = out + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x, o += 4) {
      const std::uint8_t* p = row + std::size_t(x) * Bpp;
      o[0] = swap ? p[2] : p[0];
      o[1] = p[1];
      o[2] = swap ? p[0] : p[2];
      o[3] = Bpp == 4 ? p[3] : 255;
    }
    prev = row;
  }
  return true;
}

// The fast way, for the two kinds the game's art comes in. Anything else, a damaged file too, is left to libpng
// (nullopt with no error), so that what is read, or refused and why, is libpng's answer; only a size no image of
// the game's has is refused here.
std::optional<ImageRgba> decode_plain(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                      std::string& error) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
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
      if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = "a PNG of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return std::nullopt;
      }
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
  std::vector<std::uint8_t> raw(stride * height);
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!inflater) return std::nullopt;
  // The data must fill the image exactly: no more, no less.
  if (libdeflate_zlib_decompress(inflater.get(), idat.data(), idat.size(), raw.data(), raw.size(), nullptr) !=
      LIBDEFLATE_SUCCESS) {
    return std::nullopt;
  }
  ImageRgba image;
  image.width = int(width);
  image.height = int(height);
  image.opaque = bpp == 3;
  image.pixels.resize(std::size_t(width) * height * 4);
  const bool done = bpp == 4 ? unfilter_all<4>(raw, image.width, image.height, order, image.pixels.data())
                             : unfilter_all<3>(raw, image.width, image.height, order, image.pixels.data());
  if (!done) return std::nullopt;
  return image;
}

}  // namespace

std::optional<ImageRgba> decode_png(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                    std::string& error) {
  error.clear();
  if (auto image = decode_plain(data, size, order, error)) return image;
  if (!error.empty()) return std::nullopt;
  return decode<ImageRgba>([&](png_image* p) { return png_image_begin_read_from_memory(p, data, size); },
                           order == ChannelOrder::bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA, &error);
}

std::optional<ImageRgba> decode_png_file(const std::string& file, std::string& error, ChannelOrder order) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_png(bytes.data(), bytes.size(), order, error);
}

std::optional<ImageRgba> decode_png_file(const std::string& file) {
  std::string error;
  return decode_png_file(file, error);
}

std::optional<ImageRgb> decode_png_rgb(const std::vector<std::uint8_t>& bytes) {
  return decode<ImageRgb>(
      [&](png_image* p) { return png_image_begin_read_from_memory(p, bytes.data(), bytes.size()); }, PNG_FORMAT_RGB);
}

}  // namespace plat
