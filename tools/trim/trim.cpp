#include "trim.hpp"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

namespace trim {

Result trim_image(const plat::ImageRgba& image) {
  Result r;
  r.original_w = image.width;
  r.original_h = image.height;
  const int w = image.width, h = image.height;
  auto at = [&](int x, int y) { return &image.pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4]; };
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  bool flat = true, opaque = true;
  const std::uint8_t* first = w > 0 && h > 0 ? at(0, 0) : nullptr;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = at(x, y);
      if (p[3] != 255) opaque = false;
      // Transparent pixels are all alike, whatever colour they carry.
      if (flat && std::memcmp(p, first, 4) != 0 && !(p[3] == 0 && first[3] == 0)) flat = false;
      if (p[3] == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (flat && first) {
    // A one-pixel picture stretched over the whole image: what is drawn when the rectangle cannot be.
    r.fill = std::array<std::uint8_t, 4>{first[0], first[1], first[2], first[3]};
    if (first[3] == 0) r.fill = std::array<std::uint8_t, 4>{0, 0, 0, 0};
    r.image = {1, 1, {(*r.fill)[0], (*r.fill)[1], (*r.fill)[2], (*r.fill)[3]}};
    r.opaque = first[3] == 255;
    return r;
  }
  r.opaque = opaque;
  // One transparent pixel around the visible ones, so that filtering at the cut blends with transparency as the
  // whole image did.
  x0 = std::max(0, x0 - 1);
  y0 = std::max(0, y0 - 1);
  x1 = std::min(w - 1, x1 + 1);
  y1 = std::min(h - 1, y1 + 1);
  r.x = x0;
  r.y = y0;
  r.image.width = x1 - x0 + 1;
  r.image.height = y1 - y0 + 1;
  r.image.pixels.resize(std::size_t(r.image.width) * std::size_t(r.image.height) * 4);
  for (int y = 0; y < r.image.height; ++y)
    std::memcpy(&r.image.pixels[std::size_t(y) * std::size_t(r.image.width) * 4], at(x0, y0 + y),
                std::size_t(r.image.width) * 4);
  return r;
}

bool write_trimmed(const Result& r, const std::string& png_file, const std::string& sidecar_file,
                   std::string& error) {
  std::vector<std::uint8_t> pixels = r.image.pixels;
  if (r.opaque) {
    // Opaque images keep having no alpha channel, which lets a renderer copy instead of blend.
    std::size_t out = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      pixels[out++] = pixels[i];
      pixels[out++] = pixels[i + 1];
      pixels[out++] = pixels[i + 2];
    }
    pixels.resize(out);
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(r.image.width);
  png.height = png_uint_32(r.image.height);
  png.format = r.opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, png_file.c_str(), 0, pixels.data(), 0, nullptr)) {
    error = png_file + ": " + png.message;
    return false;
  }
  nlohmann::ordered_json side = {{"size", {r.original_w, r.original_h}},
                                 {"trim", {r.x, r.y, r.fill ? r.original_w : r.image.width,
                                           r.fill ? r.original_h : r.image.height}}};
  if (r.fill) side["fill"] = {(*r.fill)[0], (*r.fill)[1], (*r.fill)[2], (*r.fill)[3]};
  std::ofstream out(sidecar_file);
  out << side.dump() << "\n";
  if (!out) {
    error = sidecar_file + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace trim
