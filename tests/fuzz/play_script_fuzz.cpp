// Any bytes as a play script: parsed into commands or refused with the line, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scripted_play.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto commands = eng::parse_play_script(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!commands && error.rfind("line ", 0) != 0) __builtin_trap();
  if (commands) {
    // Commands keep the order and the numbers of their lines.
    int last = 0;
    for (const auto& c : *commands) {
      if (c.line <= last || c.verb.empty()) __builtin_trap();
      last = c.line;
    }
  }
  return 0;
}
