#include "platform/png_codec.hpp"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace plat {

std::vector<std::uint8_t> encode_png(const ImageRgb& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3)
    return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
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
  png.format = format;
  Image out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
    if (error) *error = png.message;
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<ImageRgba> decode_png_file(const std::string& file, std::string& error) {
  return decode<ImageRgba>([&](png_image* p) { return png_image_begin_read_from_file(p, file.c_str()); },
                           PNG_FORMAT_RGBA, &error);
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
