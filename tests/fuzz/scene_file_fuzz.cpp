// Any bytes as a scene file: the reader must answer with a scene or a message naming the file, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto scene = eng::read_scene_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  if (!scene && error.rfind("fuzz.json: ", 0) != 0) __builtin_trap();  // a refusal names the file and says why
  if (scene && !error.empty()) __builtin_trap();
  return 0;
}
