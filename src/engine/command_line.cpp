/*
 * Reads the words once, left to right, storing each result as it goes, so options ahead of a wrong
 * word have already taken effect.
 */
#include "command_line.hpp"

#include <algorithm>

namespace eng {

std::optional<std::string> parse_command_line(std::span<const CommandLineOption> options,
                                              const std::vector<std::string>& args, bool& help,
                                              const Positional& positional) {
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return std::nullopt;
    }
    const auto o = std::find_if(options.begin(), options.end(), [&](const CommandLineOption& o) { return arg == o.name; });
    if (o == options.end()) {
      // A lone "-" counts as an option, so `positional` is not asked about it.
      if (arg.rfind("-", 0) != 0 && positional && positional(arg)) continue;
      return "unknown option " + arg;
    }
    // A value is the next word whatever its look: in "--size --help", `take` gets "--help".
    if (o->flag) {
      *o->flag = true;
    } else if (i + 1 >= args.size() || !o->take(args[++i])) {
      return std::string(o->name) + " takes " + o->wants;
    }
  }
  return std::nullopt;
}

}  // namespace eng
