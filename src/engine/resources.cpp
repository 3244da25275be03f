#include "engine/resources.hpp"

#include <filesystem>

namespace eng {

std::string last_path_component(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Resources::find_file(const std::string& relative) const {
  for (const auto& root : roots_) {
    std::string file = root + "/" + relative;
    if (std::filesystem::exists(file)) return file;
  }
  return {};
}


const Sprite* Resources::sprite(const std::string& path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  std::unique_ptr<Sprite> loaded;
  const std::string file = file_for_sprite(path);
  if (!file.empty()) {
    auto tex = platform_.load_texture(file);
    if (tex.id != 0) {
      loaded = std::make_unique<Sprite>(Sprite{path, last_path_component(path), tex,
                                               tex.width / kPixelsPerUnit, tex.height / kPixelsPerUnit});
    }
  }
  // A missing sprite is remembered too, so it is looked for once.
  return (sprites_[path] = std::move(loaded)).get();
}

const Clip* Resources::clip(const std::string& path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  std::unique_ptr<Clip> loaded;
  const std::string file = file_for_clip(path);
  if (!file.empty()) {
    // Without an audio device the platform loads nothing (id 0) and plays nothing; the clip still exists, so the
    // game and its trace go on as with sound.
    loaded = std::make_unique<Clip>(Clip{path, last_path_component(path), platform_.load_sound(file)});
  }
  return (clips_[path] = std::move(loaded)).get();
}

}  // namespace eng
