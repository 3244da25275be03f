#pragma once
// Shared steps of the snowman level's tests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.hpp"
#include "kit/scene_kit.hpp"

namespace snow {

// The level's shared kit members (taps, Back, the quit dialog); its own fields are its business.
inline kit::SceneKit& kit(test::Harness& h) { return dynamic_cast<kit::SceneKit&>(*h.inspect().script()); }

// The level's opening takes 2 s; a little more so that taps are surely on.
constexpr double kOpened = 2.1;

// Puts a hat on (so that "DoneBtn" shows) and starts the showcase; returns the time of the "DoneBtn" tap.
inline double start_showcase(test::Harness& h) {
  h.advance(kOpened);
  h.tap("PHat1");
  h.tap("DoneBtn");
  return h.time();
}

// Decorated, finished and the dolls in place: the showcase ready for the camera and the replay.
inline void reach_showcase(test::Harness& h) {
  start_showcase(h);
  h.advance(8.6);
}

// An empty folder of its own for each test.
inline std::string fresh_dir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("snowman-tests-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

inline std::vector<std::uint8_t> read_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace snow
