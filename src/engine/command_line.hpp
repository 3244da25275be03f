#pragma once
// A command line read through a table of options, so that each program lists its options once, and the words of a
// wrong one ("unknown option --x", "--size takes WxH") are the same in every program.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// One option: a flag, or one that takes a value and says what it wants when the value is missing or wrong.
struct CommandLineOption {
  const char* name;
  bool* flag = nullptr;
  std::function<bool(const std::string&)> take;  // false: the value is wrong
  const char* wants = "";
};

// Takes a word that is no option (a file named last, say); false when the program takes none there.
using Positional = std::function<bool(const std::string&)>;

// Reads `args` by `options`. Returns why when one is wrong; `help` is set, and the rest left unread, when they ask
// for the usage (--help or -h).
std::optional<std::string> parse_command_line(std::span<const CommandLineOption> options,
                                              const std::vector<std::string>& args, bool& help,
                                              const Positional& positional = {});

}  // namespace eng
