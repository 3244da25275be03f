#include "engine/resources.hpp"

#include <algorithm>
#include <chrono>
#include <algorithm>
#include <chrono>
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


const Sprite* Resources::make_sprite(const std::string& path, std::unique_ptr<plat::PreparedImage> image) {
  std::unique_ptr<Sprite> made;
  const std::string file = image ? image->file : "";
  if (image) {
    const plat::TextureInfo tex = platform_.add_texture(std::move(image));
    if (tex.id != 0) {
      made = std::make_unique<Sprite>(Sprite{path, last_path_component(path), tex, tex.width / kPixelsPerUnit,
                                             tex.height / kPixelsPerUnit});
    } else {
      note_problem("sprite", path, file + ": the image could not become a texture");
    }
  }
  // A broken sprite is remembered too, so it is looked for once.
  return (sprites_[path] = std::move(made)).get();
}

const Sprite* Resources::sprite(const std::string& path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  for (auto it = decoded_.begin(); it != decoded_.end(); ++it) {
    if (it->first != path) continue;
    auto image = std::move(it->second);
    decoded_.erase(it);
    return make_sprite(path, std::move(image));
  }
  // Not decoded yet (or never asked for): decode here; a decode still in flight is dropped when it lands.
  const std::string file = file_for_sprite(path);
  if (file.empty()) {
    note_problem("sprite", path, "no file " + path + ".png in the assets");
    return make_sprite(path, nullptr);
  }
  std::string error;
  auto image = platform_.prepare_image(file, scale_, error);
  if (!image) note_problem("sprite", path, file + ": " + error);
  return make_sprite(path, std::move(image));
}

void Resources::prefetch(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (sprites_.count(path) || in_flight_.count(path)) continue;
    const std::string file = file_for_sprite(path);
    if (file.empty()) continue;  // sprite() reports it when someone asks for it
    in_flight_.insert(path);
    jobs_.post([this, path, file, scale = scale_, &platform = platform_]() -> BackgroundJobs::Then {
      std::string error;
      // std::function wants a copyable function, so the image travels in a shared box.
      auto image = std::make_shared<std::unique_ptr<plat::PreparedImage>>(platform.prepare_image(file, scale, error));
      return [this, path, image] {
        in_flight_.erase(path);
        // A failed decode is left for sprite() to report on the main thread.
        if (!*image || sprites_.count(path)) return;
        decoded_.emplace_back(path, std::move(*image));
      };
    });
  }
}

std::vector<std::string> Resources::sprites_in(const std::string& folder) const {
  std::vector<std::string> paths;
  for (const auto& root : roots_) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/" + folder, ec)) {
      if (entry.path().extension() == ".png") paths.push_back(folder + entry.path().stem().string());
    }
  }
  // Directory order is the file system's; a fixed order keeps runs alike.
  std::sort(paths.begin(), paths.end());
  return paths;
}

void Resources::make_prefetched_textures(double budget_ms) {
  const auto start = std::chrono::steady_clock::now();
  while (!decoded_.empty()) {
    auto [path, image] = std::move(decoded_.back());
    decoded_.pop_back();
    make_sprite(path, std::move(image));
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budget_ms)
      break;
  }
}

const Clip* Resources::clip(const std::string& path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  std::unique_ptr<Clip> loaded;
  const std::string file = file_for_clip(path);
  if (file.empty()) {
    note_problem("sound", path, "no file " + path + ".wav in the assets");
  } else {
    // Without an audio device the platform loads nothing (id 0) and plays nothing; the clip still exists, so the
    // game and its trace go on as with sound. A broken file is no clip at all.
    std::string error;
    const plat::SoundId sound = platform_.load_sound(file, error);
    if (error.empty()) loaded = std::make_unique<Clip>(Clip{path, last_path_component(path), sound});
    else note_problem("sound", path, file + ": " + error);
  }
  return (clips_[path] = std::move(loaded)).get();
}

void Resources::note_problem(const std::string& kind, const std::string& path, const std::string& detail) {
  problems_[path] = detail;
  new_problems_.push_back("cannot load " + kind + " " + path + ": " + detail);
}

std::string Resources::problem(const std::string& path) const {
  auto it = problems_.find(path);
  return it == problems_.end() ? std::string() : it->second;
}

}  // namespace eng
