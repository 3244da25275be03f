#pragma once
// Checks the game's content against what its scene scripts rely on: every object they find by name (active at
// scene start, since a find sees only active objects), child counts and indices, colliders on what is tapped,
// field bindings and templates, clips and their events, and that every resource path a script can load has its
// source (assets/art/<path>.svg, assets/sound/<name>.json), including the paths built from item names.

#include <string>
#include <vector>

namespace content {

struct Problem {
  std::string file;    // the scene file, or the asset folder
  std::string object;  // the object (or field) concerned, may be empty
  std::string what;    // what is wrong, naming the path
  std::string line() const;
};

// `assets` is the source folder with art/, sound/ and scenes/.
std::vector<Problem> check_content(const std::string& assets);

}  // namespace content
