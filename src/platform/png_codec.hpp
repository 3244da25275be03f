#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace plat {

// The width and height in a PNG file's header, without decoding it; nullopt and why when it is no PNG.
std::optional<Size> png_size(const std::string& file, std::string& error);

// PNG bytes of an RGB image (8 bits per channel, no alpha); empty on failure.
std::vector<std::uint8_t> encode_png(const ImageRgb& image);

struct ImageRgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
std::optional<ImageRgba> decode_png_file(const std::string& file);
// The same, with libpng's reason when the file is not a readable PNG.
std::optional<ImageRgba> decode_png_file(const std::string& file, std::string& error);
std::optional<ImageRgb> decode_png_rgb(const std::vector<std::uint8_t>& bytes);

}  // namespace plat
