// The command-line table: flags, values, and the words that say what is wrong.

#include <gtest/gtest.h>

#include "engine/command_line.hpp"

namespace {

struct Read {
  bool loud = false, help = false;
  std::string size = "none", out;
  std::optional<std::string> error;
};

// A table as the programs write theirs: a flag, a value checked, and a word that is no option (a file named last).
Read read(const std::vector<std::string>& args) {
  Read r;
  const eng::CommandLineOption options[] = {
      {"--loud", &r.loud},
      {"--size", nullptr, [&](const std::string& v) {
         r.size = v;
         return v == "small" || v == "large";
       }, "small or large"},
  };
  auto out_file = [&](const std::string& word) {
    if (!r.out.empty()) return false;
    r.out = word;
    return true;
  };
  r.error = eng::parse_command_line(options, args, r.help, out_file);
  return r;
}

TEST(CommandLine, ReadsTheTableAndSaysWhatIsWrong) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> error;
    bool loud;
    std::string size, out;
  };
  const Case cases[] = {
      {"nothing", {}, std::nullopt, false, "none", ""},
      {"a flag", {"--loud"}, std::nullopt, true, "none", ""},
      {"a value", {"--size", "large", "--loud"}, std::nullopt, true, "large", ""},
      {"the last value counts", {"--size", "small", "--size", "large"}, std::nullopt, false, "large", ""},
      {"a value missing", {"--loud", "--size"}, "--size takes small or large", true, "none", ""},
      {"a wrong value", {"--size", "huge", "--loud"}, "--size takes small or large", false, "huge", ""},
      // The next option is the value, and a wrong one: it is not read as the flag.
      {"an option where the value goes", {"--size", "--loud"}, "--size takes small or large", false, "--loud", ""},
      {"an unknown option", {"--loud", "--quiet", "--size", "large"}, "unknown option --quiet", true, "none", ""},
      {"an unknown short option", {"-q"}, "unknown option -q", false, "none", ""},
      {"a word the table takes", {"--loud", "out.json"}, std::nullopt, true, "none", "out.json"},
      {"a word too many", {"a.json", "b.json"}, "unknown option b.json", false, "none", "a.json"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.args);
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(r.loud, c.loud) << c.what;
    EXPECT_EQ(r.size, c.size) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_FALSE(r.help) << c.what;
  }
}

TEST(CommandLine, HelpStopsTheReadingWhereverItIs) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"--loud", "-h", "--size", "huge"},
                                               {"--loud", "--help", "--quiet"}}) {
    const Read r = read(args);
    EXPECT_TRUE(r.help) << testing::PrintToString(args);
    EXPECT_EQ(r.error, std::nullopt) << testing::PrintToString(args);
    EXPECT_EQ(r.size, "none") << testing::PrintToString(args);
  }
  // Without a word-taker, a word is unknown.
  bool loud = false, help = false;
  const eng::CommandLineOption flag_only[] = {{"--loud", &loud}};
  EXPECT_EQ(eng::parse_command_line(flag_only, {"out.json"}, help), "unknown option out.json");
}

}  // namespace
