#include "engine/resources.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/file_bytes.hpp"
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

std::string Resources::sidecar_for(const std::string& image_file) {
  const auto dot = image_file.find_last_of('.');
  const auto slash = image_file.find_last_of('/');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? image_file.substr(0, dot) : image_file) + ".sprite.json";
}

namespace {

// The trim sidecar's fields into the sprite; false and why when it says something impossible.
bool read_sidecar(const std::string& file, Sprite& sprite, std::string& error) {
  const auto text = plat::read_file(file);
  const nlohmann::json side = nlohmann::json::parse(text.value_or(""), nullptr, false);
  auto ints = [&](const char* key, std::size_t n, int low, std::vector<int>& out) {
    const auto it = side.find(key);
    if (it == side.end() || !it->is_array() || it->size() != n) return false;
    for (const nlohmann::json& v : *it) {
      if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > 16384) return false;
      out.push_back(v.get<int>());
    }
    return true;
  };
  std::vector<int> size, trim, fill;
  if (side.is_discarded() || !side.is_object() || !ints("size", 2, 1, size) || !ints("trim", 4, 0, trim) ||
      (side.contains("fill") && !ints("fill", 4, 0, fill))) {
    error = "not a sprite sidecar ({\"size\": [w, h], \"trim\": [x, y, w, h]})";
    return false;
  }
  if (trim[2] < 1 || trim[3] < 1 || trim[0] + trim[2] > size[0] || trim[1] + trim[3] > size[1]) {
    error = "the trim lies outside the image";
    return false;
  }
  for (int c : fill) {
    if (c > 255) {
      error = "a fill colour channel over 255";
      return false;
    }
  }
  sprite.pixels_w = size[0];
  sprite.pixels_h = size[1];
  sprite.trim = {trim[0], trim[1], trim[2], trim[3]};
  if (!fill.empty())
    sprite.fill = plat::Rgba{std::uint8_t(fill[0]), std::uint8_t(fill[1]), std::uint8_t(fill[2]), std::uint8_t(fill[3])};
  return true;
}

}  // namespace

const Sprite* Resources::sprite(const std::string& path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) {
    if (it->second) want(*it->second);
    return it->second.get();
  }
  std::unique_ptr<Sprite> made;
  const std::string file = file_for_sprite(path);
  std::string error;
  const auto size = file.empty() ? std::nullopt : plat::png_size(file, error);
  const std::string sidecar = file.empty() ? std::string() : sidecar_for(file);
  if (file.empty()) {
    note_problem("sprite", path, "no file " + path + ".png in the assets");
  } else if (!size) {
    note_problem("sprite", path, file + ": " + error);
  } else {
    made = std::make_unique<Sprite>();
    made->path = path;
    made->name = last_path_component(path);
    made->file = file;
    made->pixels_w = size->w;
    made->pixels_h = size->h;
    made->trim = {0, 0, size->w, size->h};
    if (std::filesystem::exists(sidecar) && !read_sidecar(sidecar, *made, error)) {
      note_problem("sprite", path, sidecar + ": " + error);
      made.reset();
    }
  }
  if (made) {
    made->width = float(made->pixels_w) / kPixelsPerUnit;
    made->height = float(made->pixels_h) / kPixelsPerUnit;
    made->slot = states_.size();
    states_.emplace_back();
    want(*made);
  }
  // A broken sprite is remembered too, so it is looked for once.
  return (sprites_[path] = std::move(made)).get();
}

void Resources::want(const Sprite& sprite) {
  state(sprite).wanted_in = scene_;
  // A flat colour needs its picture only if it is drawn turned.
  if (!sprite.fill) request_decode(sprite);
}

std::shared_ptr<ImageDecode> Resources::post_decode(const Sprite& sprite) {
  auto decode = std::make_shared<ImageDecode>(sprite.file, scale_);
  jobs_.post([decode, &platform = platform_] {
    decode->run(platform);
    return JobRunner::Then{};
  });
  return decode;
}

void Resources::request_decode(const Sprite& sprite) {
  if (state(sprite).texture || state(sprite).decode || state(sprite).broken) return;
  state(sprite).decode = post_decode(sprite);
  pending_.push_back(&sprite);
}

void Resources::request_redo(const Sprite& sprite) {
  if (state(sprite).redo) state(sprite).redo->cancel();
  else redoing_.push_back(&sprite);
  state(sprite).redo = post_decode(sprite);
}

void Resources::set_scale(float scale) {
  if (scale == scale_) return;
  scale_ = scale;
  if (!platform_.prepares_for_scale()) return;
  // Decodes on their way finish at the old scale and are made again once they are textures (make_texture).
  for (const auto& [path, s] : sprites_) {
    if (!s || !state(*s).texture) continue;
    if (state(*s).texture_scale != scale_) request_redo(*s);
    else if (state(*s).redo) {
      // Back to the scale it has: the redo is not wanted.
      state(*s).redo->cancel();
      state(*s).redo.reset();
      std::erase(redoing_, s.get());
    }
  }
}

void Resources::finish_remaking() {
  while (!redoing_.empty()) {
    const Sprite* s = redoing_.front();
    state(*s).redo->wait();
    take_redo(*s);
  }
}

// The texture made again takes the old one's place; the old one goes in the following frames' texture time.
void Resources::take_redo(const Sprite& sprite) {
  std::shared_ptr<ImageDecode> redo = std::move(state(sprite).redo);
  std::erase(redoing_, &sprite);
  if (!redo->image) return;  // the old texture stays
  const plat::TextureInfo tex = platform_.add_texture(std::move(redo->image));
  if (!tex.id) return;
  // A platform may hand back the texture it has (an image too small to scale comes out the same).
  if (state(sprite).texture && state(sprite).texture != tex.id) releasing_.push_back(state(sprite).texture);
  state(sprite).texture = tex.id;
  state(sprite).texture_scale = redo->scale();
  ++remade_;
}

void Resources::make_texture(const Sprite& sprite) {
  std::shared_ptr<ImageDecode> decode = std::move(state(sprite).decode);
  // Not asked for ahead (a flat colour drawn turned): decoded here.
  if (!decode) decode = std::make_shared<ImageDecode>(sprite.file, scale_);
  // Not started in the background: decode here rather than wait behind the queue.
  if (decode->run(platform_)) ++decoded_here_;
  decode->wait();
  const std::string path = sprite.path;
  if (decode->image) {
    const plat::TextureInfo tex = platform_.add_texture(std::move(decode->image));
    state(sprite).texture = tex.id;
    state(sprite).texture_scale = decode->scale();
    if (!tex.id) note_problem("sprite", path, "the image could not become a texture");
    // Decoded for a screen size that has changed since: made again for this one.
    else if (state(sprite).texture_scale != scale_ && platform_.prepares_for_scale()) request_redo(sprite);
  } else {
    note_problem("sprite", path, decode->file() + ": " + decode->error);
  }
  state(sprite).broken = state(sprite).texture == 0;
  std::erase(pending_, &sprite);
}

plat::TextureId Resources::texture(const Sprite& sprite) {
  if (!state(sprite).texture && !state(sprite).broken) make_texture(sprite);
  return state(sprite).texture;
}

void Resources::prefetch(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) sprite(path);
}

void Resources::release_unwanted() {
  for (const auto& [path, s] : sprites_) {
    if (!s || state(*s).wanted_in == scene_) continue;
    released_ += state(*s).texture || state(*s).decode;
    if (state(*s).texture) releasing_.push_back(state(*s).texture);
    state(*s).texture = 0;
    if (state(*s).decode) state(*s).decode->cancel();
    state(*s).decode.reset();
    if (state(*s).redo) state(*s).redo->cancel();
    state(*s).redo.reset();
  }
  std::erase_if(pending_, [this](const Sprite* s) { return !state(*s).decode; });
  std::erase_if(redoing_, [this](const Sprite* s) { return !state(*s).redo; });
}

std::size_t Resources::textures_held() const {
  std::size_t n = 0;
  for (const auto& [path, s] : sprites_) n += s && state(*s).texture;
  return n;
}

void Resources::make_prefetched_textures(double budget_ms) {
  const auto start = std::chrono::steady_clock::now();
  const auto spent = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  // Half the time at most for letting go, so that a scene's new textures keep coming.
  while (!releasing_.empty()) {
    platform_.release_texture(releasing_.back());
    releasing_.pop_back();
    if (spent() >= budget_ms / 2) break;
  }
  for (std::size_t i = 0; i < pending_.size();) {
    const Sprite* s = pending_[i];
    if (!state(*s).decode || !state(*s).decode->done()) {
      ++i;
      continue;
    }
    make_texture(*s);  // takes it off the list
    if (spent() >= budget_ms) return;
  }
  for (std::size_t i = 0; i < redoing_.size();) {
    const Sprite* s = redoing_[i];
    if (!state(*s).redo->done()) {
      ++i;
      continue;
    }
    take_redo(*s);  // takes it off the list
    if (spent() >= budget_ms) return;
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

void Resources::prefetch_clips(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (clips_.count(path)) continue;
    const std::string file = file_for_clip(path);
    if (file.empty()) continue;
    std::string error;
    const plat::SoundId sound = platform_.load_sound(file, error);
    if (error.empty()) clips_[path] = std::make_unique<Clip>(Clip{path, last_path_component(path), sound});
  }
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
