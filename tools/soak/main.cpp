// soak: a seeded random player plays the game headless for a while; the last line of output is the report.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "engine/command_line.hpp"
#include "soak.hpp"

namespace {

const char* kUsage = "usage: soak (--hours H | --minutes M) [--seed S] [--size WxH] [--parental-gate on|off] [--no-quit] [--assets DIR]\n";

int usage_error(const std::string& message) {
  std::cerr << "soak: " << message << "\n" << kUsage;
  return 2;
}

// The end pointer must reach the terminator, so "12x" is refused, and the range test also turns
// away "nan" and "inf". out is written even when the result is false.
bool parse_positive(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && out > 0 && out < 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options o;
  o.assets = GAME_ASSET_DIR;
  bool timed = false, no_quit = false;
  // Builds the handler for one unit of time: --hours 0.5 gives 1800 seconds, --minutes 90 gives
  // 5400. seconds_each is captured by value because the handler outlives this call. A second
  // length replaces the first and is not added to it.
  auto length = [&](double seconds_each) {
    return [&o, &timed, seconds_each](const std::string& value) {
      double v = 0;
      timed = parse_positive(value, v);
      o.seconds = v * seconds_each;
      return timed;
    };
  };
  const eng::CommandLineOption options[] = {
      {"--hours", nullptr, length(3600), "a positive number"},
      {"--minutes", nullptr, length(60), "a positive number"},
      {"--seed", nullptr, [&](const std::string& v) {
         char* end = nullptr;
         o.seed = std::strtoull(v.c_str(), &end, 10);
         // strtoull accepts a leading minus and wraps the value round, so the sign is refused
         // here.
         return !v.empty() && *end == '\0' && v[0] != '-';
       }, "a whole number"},
      {"--size", nullptr, [&](const std::string& v) {
         int w = 0, h = 0;
         char x = 0, rest = 0;
         // The fourth conversion catches trailing text: "844x390" yields 3 and passes, "844x390a"
         // yields 4 and "844" only 1.
         if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x') return false;
         o.screen = plat::Size{w, h};
         return w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
       }, "WxH, e.g. 844x390"},
      {"--parental-gate", nullptr, [&](const std::string& v) {
         o.parental_gate = v == "on";
         return v == "on" || v == "off";
       }, "on or off"},
      {"--no-quit", &no_quit},
      {"--assets", nullptr, [&](const std::string& v) { o.assets = v; return true; }, "a folder"},
  };
  bool help = false;
  if (auto wrong = eng::parse_command_line(options, {argv + 1, argv + argc}, help)) return usage_error(*wrong);
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  o.quits = !no_quit;
  // Tested after help, so --help works without a length.
  if (!timed) return usage_error("how long? --hours H or --minutes M");
  // Progress goes to standard error, leaving standard output to the report.
  o.progress = [](const std::string& line) { std::cerr << "soak: " << line << std::endl; };

  try {
    // dump() without an indent keeps the report on one line.
    const eng::Json report = soak::run(o);
    std::cout << report.dump() << std::endl;
    // Anything that went wrong is in the report; the exit code says there was something.
    return report["problem_count"].get<long>() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    // An exception also exits with 1, but its message goes to standard error.
    std::cerr << "soak: " << e.what() << "\n";
    return 1;
  }
}
