// scene-table OUT.json: writes the game's scene table (kit/scene_names.hpp) for the scripts that are not C++: the
// browser's stager fetches the scenes' pictures in its order, scripts/bench takes the bench's labels from it.
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "kit/scene_names.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: scene-table OUT.json\n";
    return 2;
  }
  nlohmann::json rows = nlohmann::json::array();
  for (const scenes::Scene& s : scenes::kScenes)
    rows.push_back({{"name", s.name}, {"file", s.file}, {"bench", s.bench}});
  std::ofstream out(argv[1]);
  out << nlohmann::json{{"scenes", rows}}.dump(1) << "\n";
  if (!out) {
    std::cerr << "scene-table: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
