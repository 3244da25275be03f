// Any bytes as a play script: parsed into commands or refused with the line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scripted_play.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto commands = eng::parse_play_script(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!commands && error.rfind("line ", 0) != 0) __builtin_trap();
  return 0;
}
