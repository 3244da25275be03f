#pragma once
// Sprites and sound clips by resource path ("Sprites/Elsa/EDress1", "Audio/click"), each loaded once per run.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.hpp"

namespace eng {

struct Sprite {
  std::string path;
  std::string name;  // last component of the path
  plat::TextureInfo texture;
  float width = 0, height = 0;  // world units
};

struct Clip {
  std::string path;
  std::string name;
  plat::SoundId sound = 0;
};

class Resources {
 public:
  // Art is rasterised at 1.5x of 100 reference pixels per world unit.
  static constexpr float kPixelsPerUnit = 150.0f;

  // Files are looked for in each root in turn (the game's assets, then test fixtures).
  Resources(plat::Platform& platform, std::vector<std::string> roots) : platform_(platform), roots_(std::move(roots)) {}

  // nullptr when no file exists for the path (a fault of the content; the caller logs it).
  const Sprite* sprite(const std::string& path);
  const Clip* clip(const std::string& path);
  // "" when no root has the file.
  std::string file_for_sprite(const std::string& path) const { return find_file(path + ".png"); }
  std::string file_for_clip(const std::string& path) const { return find_file(path + ".wav"); }

 private:
  plat::Platform& platform_;
  std::string find_file(const std::string& relative) const;
  std::vector<std::string> roots_;
  std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
};

std::string last_path_component(const std::string& path);

}  // namespace eng
