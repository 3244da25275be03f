#pragma once
// How wide a line of text comes out in the game's font, DejaVu Sans Bold, which every backend that draws text
// uses (the desktop's SDL_ttf, the browser's canvas with the same font cut down), so that the game can lay its
// words out without asking a backend, and the same on all of them. The headless backend draws no text; its layout
// is the desktop's.

#include <string_view>

namespace plat::font {

// Advances of the printable ASCII letters (U+0020 to U+007E) in font units, from the font's hmtx table.
inline constexpr int kUnitsPerEm = 2048;
inline constexpr short kAdvances[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
// Any other letter counts as the widest.
inline constexpr int kOtherAdvance = 2259;
// A line's box is as tall as the font's ascent and descent (1901 + 483 units), and a pixel or two of rounding.
inline constexpr float kLineHeightEm = 2384.0f / kUnitsPerEm;
inline constexpr float kLineRoundingPx = 2.0f;
// Hinting moves letters by fractions of a pixel: SDL_ttf's lines come out up to about 1 % wider than their
// advances.
inline constexpr float kHintingShare = 1.02f;
inline constexpr float kEndsPx = 2.0f;

// The width in pixels of `text` drawn at an em of `pixel_height` pixels: never less than the font draws it.
inline float text_width(std::string_view text, float pixel_height) {
  long units = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A UTF-8 letter's continuation bytes add nothing: its lead byte counted it.
    if ((u & 0xC0) == 0x80) continue;
    units += u >= 0x20 && u < 0x7F ? kAdvances[u - 0x20] : kOtherAdvance;
  }
  return static_cast<float>(units) * pixel_height / kUnitsPerEm * kHintingShare + kEndsPx;
}

// The height in pixels of a line drawn at an em of `pixel_height` pixels.
inline float line_height(float pixel_height) { return kLineHeightEm * pixel_height + kLineRoundingPx; }

}  // namespace plat::font
