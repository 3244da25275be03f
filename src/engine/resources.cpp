#include "engine/resources.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/png_codec.hpp"

namespace eng {

std::string last_path_component(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ImageDecode::run(const plat::Platform& platform) {
  if (claimed_.exchange(true, std::memory_order_acq_rel)) return false;
  std::string why;
  auto made = platform.prepare_image(file_, scale_, why);
  {
    std::lock_guard lock(mutex_);
    image = std::move(made);
    error = std::move(why);
    done_.store(true, std::memory_order_release);
  }
  finished_.notify_all();
  return true;
}

void ImageDecode::wait() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return done_.load(std::memory_order_acquire); });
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
  std::unique_ptr<Sprite> made;
  const std::string file = file_for_sprite(path);
  std::string error;
  const auto size = file.empty() ? std::nullopt : plat::png_size(file, error);
  if (file.empty()) {
    note_problem("sprite", path, "no file " + path + ".png in the assets");
  } else if (!size) {
    note_problem("sprite", path, file + ": " + error);
  } else {
    made = std::make_unique<Sprite>();
    made->path = path;
    made->name = last_path_component(path);
    made->pixels_w = size->w;
    made->pixels_h = size->h;
    made->width = float(size->w) / kPixelsPerUnit;
    made->height = float(size->h) / kPixelsPerUnit;
    made->decode = std::make_shared<ImageDecode>(file, scale_);
    jobs_.post([decode = made->decode, &platform = platform_] {
      decode->run(platform);
      return BackgroundJobs::Then{};
    });
    pending_.push_back(made.get());
  }
  // A broken sprite is remembered too, so it is looked for once.
  return (sprites_[path] = std::move(made)).get();
}

void Resources::make_texture(const Sprite& sprite) {
  std::shared_ptr<ImageDecode> decode = std::move(sprite.decode);
  if (!decode) return;
  // Not started in the background: decode here rather than wait behind the queue.
  if (decode->run(platform_)) ++decoded_here_;
  decode->wait();
  const std::string path = sprite.path;
  if (decode->image) {
    const plat::TextureInfo tex = platform_.add_texture(std::move(decode->image));
    sprite.texture = tex.id;
    if (!tex.id) note_problem("sprite", path, "the image could not become a texture");
  } else {
    note_problem("sprite", path, decode->file() + ": " + decode->error);
  }
  std::erase(pending_, &sprite);
}

plat::TextureId Resources::texture(const Sprite& sprite) {
  if (sprite.decode) make_texture(sprite);
  return sprite.texture;
}

void Resources::prefetch(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) sprite(path);
}

void Resources::make_prefetched_textures(double budget_ms) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < pending_.size();) {
    const Sprite* s = pending_[i];
    if (!s->decode || !s->decode->done()) {
      ++i;
      continue;
    }
    make_texture(*s);  // takes it off the list
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budget_ms)
      break;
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
