// soak: a seeded random player plays the game headless for a while; the last line of output is the report.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "soak.hpp"

namespace {

const char* kUsage = "usage: soak (--hours H | --minutes M) [--seed S] [--size WxH] [--parental-gate on|off] [--no-quit] [--assets DIR]\n";

int usage_error(const std::string& message) {
  std::cerr << "soak: " << message << "\n" << kUsage;
  return 2;
}

bool parse_positive(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && out > 0 && out < 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options o;
  o.assets = GAME_ASSET_DIR;
  bool timed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    const std::string value = has_value ? argv[i + 1] : "";
    double v = 0;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--hours" || arg == "--minutes") {
      if (!has_value || !parse_positive(value, v)) return usage_error(arg + " takes a positive number");
      o.seconds = v * (arg == "--hours" ? 3600 : 60);
      timed = true;
      ++i;
    } else if (arg == "--seed") {
      char* end = nullptr;
      o.seed = has_value ? std::strtoull(value.c_str(), &end, 10) : 0;
      if (!has_value || value.empty() || *end != '\0' || value[0] == '-') return usage_error("--seed takes a whole number");
      ++i;
    } else if (arg == "--size") {
      int w = 0, h = 0;
      char x = 0, rest = 0;
      if (!has_value || std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 64 ||
          h < 64 || w > 8192 || h > 8192)
        return usage_error("--size takes WxH, e.g. 844x390");
      o.screen = plat::Size{w, h};
      ++i;
    } else if (arg == "--parental-gate") {
      if (value != "on" && value != "off") return usage_error("--parental-gate takes on or off");
      o.parental_gate = value == "on";
      ++i;
    } else if (arg == "--no-quit") {
      o.quits = false;
    } else if (arg == "--assets") {
      if (!has_value) return usage_error("--assets takes a folder");
      o.assets = value;
      ++i;
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  if (!timed) return usage_error("how long? --hours H or --minutes M");
  o.progress = [](const std::string& line) { std::cerr << "soak: " << line << std::endl; };

  try {
    const eng::Json report = soak::run(o);
    std::cout << report.dump() << std::endl;
    // Anything that went wrong is in the report; the exit code says there was something.
    return report["problem_count"].get<long>() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << "\n";
    return 1;
  }
}
