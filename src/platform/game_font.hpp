#pragma once
// The font every backend draws text in, DejaVu Sans Bold (the SDL backend's font_file, the page's game-font.ttf),
// and its advance widths, so that a text's width is known before it is drawn.

#include <cstddef>
#include <string_view>

namespace plat {

// Advance widths of the printable ASCII characters, ' ' to '~', in the font's units (2048 to the em), as its
// horizontal metrics give them.
inline constexpr int kGameFontUnitsPerEm = 2048;
inline constexpr short kGameFontAdvances[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
// Any other character is taken as wide as the widest Latin letter; the ellipsis is one em.
inline constexpr int kGameFontWideAdvance = 3185;

// The width in pixels of `text` (UTF-8) at that em size. Never less than the drawn width: a hinted glyph's advance
// may round up by half a pixel, and kerning only narrows.
inline float text_width(std::string_view text, float pixel_height) {
  float units = 0;
  int glyphs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
    ++glyphs;
    if (c >= 0x20 && c < 0x7F) units += kGameFontAdvances[c - 0x20];
    else if (text.substr(i, 3) == "\u2026") units += kGameFontUnitsPerEm;
    else units += kGameFontWideAdvance;
  }
  return units * pixel_height / kGameFontUnitsPerEm + 0.5f * static_cast<float>(glyphs);
}

// The height in pixels of a line at that em size: the font's ascent and descent (1901 + 483 units), and up to two
// pixels of rounding.
inline constexpr float kGameFontLineHeightEm = 2384.0f / kGameFontUnitsPerEm;
inline float line_height(float pixel_height) { return kGameFontLineHeightEm * pixel_height + 2.0f; }

}  // namespace plat
