#pragma once
// Scene files (assets/scenes/*.json): objects, templates and the script's field bindings.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object_def.hpp"
#include "platform/platform.hpp"

namespace eng {

struct SceneFile {
  std::string name;    // as the file names it
  std::string file;    // where it was read from
  std::string script;  // scene script type, may be empty
  plat::Rgba clear{45, 42, 110, 255};
  std::vector<ObjectDef> objects;
  std::map<std::string, ObjectDef> templates;
  std::vector<std::pair<std::string, std::string>> fields;  // field, object path or "@template"
};

// Reads a scene file; on failure returns nullopt and a message naming the file and the place.
std::optional<SceneFile> read_scene_file(const std::string& file, std::string& error);
// The same from the text of a scene file; `file` names it in messages and gives the scene its name.
std::optional<SceneFile> read_scene_text(const std::string& text, const std::string& file, std::string& error);

// Scene names to files, matched without regard to letter case.
class SceneIndex {
 public:
  void add_directory(const std::string& dir);
  std::optional<std::string> file_for(const std::string& scene_name) const;

 private:
  std::map<std::string, std::pair<std::string, std::string>> by_lower_;  // lower name -> (name, file)
};

}  // namespace eng
