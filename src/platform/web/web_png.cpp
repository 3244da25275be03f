// PNG encoding and decoding for the browser build, which has no libpng: Debian's stb headers. The game's own
// pictures are encoded in a worker (png_worker.cpp, from WebPlatform::save_picture); this serves what the engine
// shares with the desktop (a scripted screenshot written to a file, decoding in tools).

#include <cstring>
#include <utility>

#include "platform/png_codec.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace plat {

std::vector<std::uint8_t> encode_png(const ImageRgb& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3)
    return {};
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, image.width, image.height, 3, image.pixels.data(), image.width * 3);
  return out;
}

std::optional<ImageRgba> decode_png(const std::uint8_t* data, std::size_t size, ChannelOrder order,
                                    std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
  if (!pixels) {
    error = stbi_failure_reason();
    return std::nullopt;
  }
  ImageRgba out{w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 4), n == 3};
  stbi_image_free(pixels);
  if (order == ChannelOrder::bgra)
    for (std::size_t i = 0; i + 3 < out.pixels.size(); i += 4) std::swap(out.pixels[i], out.pixels[i + 2]);
  return out;
}

std::optional<ImageRgb> decode_png_rgb(const std::vector<std::uint8_t>& bytes) {
  int w = 0, h = 0, n = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
  if (!pixels) return std::nullopt;
  ImageRgb out{w, h, std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(w) * h * 3)};
  stbi_image_free(pixels);
  return out;
}

}  // namespace plat
