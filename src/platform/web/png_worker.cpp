// The saved picture's encoder, run in a worker of its own (picture_worker.js) so that the main thread only reads
// the frame: RGBA rows as GL reads them (bottom up) in, an 8-bit RGB PNG out, with no chunk beyond IHDR, IDAT and
// IEND, as the desktop writes it.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* encode_rgba(const unsigned char* rgba, int width, int height,
                                                          int* size) {
  *size = 0;
  if (width <= 0 || height <= 0) return nullptr;
  const std::size_t w = static_cast<std::size_t>(width);
  auto* rgb = static_cast<unsigned char*>(std::malloc(w * height * 3));
  if (!rgb) return nullptr;
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = rgba + static_cast<std::size_t>(height - 1 - y) * w * 4;
    unsigned char* dst = rgb + static_cast<std::size_t>(y) * w * 3;
    for (std::size_t x = 0; x < w; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  unsigned char* png = stbi_write_png_to_mem(rgb, width * 3, width, height, 3, size);
  std::free(rgb);
  return png;
}
