// Any bytes as a PNG file: the reader must answer with pixels that fill the image or a reason, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/png_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto image = plat::decode_png(data, size, plat::ChannelOrder::bgra, error);
  if (!image && error.empty()) __builtin_trap();  // a refusal says why
  if (image && image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 4) __builtin_trap();
  return 0;
}
