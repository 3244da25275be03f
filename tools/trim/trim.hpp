#pragma once
// Build-time trimming of sprite images, as texture packers do: the picture is cut to the bounds of its visible
// pixels, and a sidecar ("<name>.sprite.json", beside the image whatever its format) keeps the original size and
// where the cut sits in it, so the game draws and hit-tests the sprite as if it were whole.
//
//   {"size": [W, H], "trim": [x, y, w, h]}                 x, y from the top left, in image pixels
//   {"size": [W, H], "trim": [0, 0, W, H], "fill": [r, g, b, a]}   one flat colour: drawn as a rectangle

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/png_codec.hpp"

namespace trim {

struct Result {
  plat::ImageRgba image;  // what is left: the visible bounds and a transparent pixel around them where there is room
  int x = 0, y = 0;       // where it sits in the original
  int original_w = 0, original_h = 0;
  std::optional<std::array<std::uint8_t, 4>> fill;  // every pixel this colour (or every pixel transparent)
  bool opaque = false;    // no pixel is see-through: written without an alpha channel
};

Result trim_image(const plat::ImageRgba& image);
// Writes the trimmed PNG and its sidecar; false and why when a file cannot be written.
bool write_trimmed(const Result& result, const std::string& png_file, const std::string& sidecar_file,
                   std::string& error);

}  // namespace trim
