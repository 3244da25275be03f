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

// Four bytes a pixel, straight alpha (255 where the file has none).
struct ImageRgba {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool opaque = false;  // the file has no alpha channel and no transparent colour
};
// PNG bytes of an RGBA image (8 bits per channel); empty on failure.
std::vector<std::uint8_t> encode_png(const ImageRgba& image);

// The order of a pixel's bytes: bgra is SDL's ARGB8888 on a little-endian machine.
enum class ChannelOrder { rgba, bgra };

std::optional<ImageRgba> decode_png_file(const std::string& file);
// The same, with the reason when the file is not a readable PNG.
std::optional<ImageRgba> decode_png_file(const std::string& file, std::string& error,
                                         ChannelOrder order = ChannelOrder::rgba);
// A PNG in memory. 8-bit RGB and RGBA files (what the game's art is) are inflated by libdeflate, several times
// faster than libpng's zlib; every other kind goes through libpng.
std::optional<ImageRgba> decode_png(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                    std::string& error);
std::optional<ImageRgb> decode_png_rgb(const std::vector<std::uint8_t>& bytes);

}  // namespace plat
