// Any bytes as a scene file: the reader must answer with a scene or a message, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto scene = eng::read_scene_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  if (!scene && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
