#pragma once
// Sprites and sound clips by resource path ("Sprites/Elsa/EDress1", "Audio/click"), each loaded once per run.
//
// A sprite exists as soon as its image's header is read (its size is all a scene needs to lay itself out); its
// pixels decode on the background thread and become a texture between frames. A sprite drawn before that takes
// its image there and then, decoding it on the main thread if the background has not started on it yet, so what
// is drawn never depends on how far the background has got.
//
// Images are trimmed at build time (tools/trim): the file holds the visible part, and "<path>.sprite.json" beside it
// the whole image's size, where that part sits and, for an image of one flat colour, the colour, which is drawn as
// a rectangle with no texture at all. Textures are held by the scene: a scene load lets go of those it and what it
// asks for ahead do not want, and they decode again when wanted.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/jobs.hpp"
#include "platform/platform.hpp"

namespace eng {

// One image's decode, run once by whichever thread gets to it first.
class ImageDecode {
 public:
  ImageDecode(std::string file, float scale) : file_(std::move(file)), scale_(scale) {}
  // Decodes unless another thread already has or is; false if it was not this call's to do.
  bool run(const plat::Platform& platform);
  // Keeps the decode from running if no thread has started it (its image is not wanted any more).
  void cancel() { claimed_.exchange(true, std::memory_order_acq_rel); }
  bool done() const { return done_.load(std::memory_order_acquire); }
  const std::string& file() const { return file_; }
  float scale() const { return scale_; }
  // Waits for the decode, whoever runs it; then the image (nullptr on failure) and the error are the caller's.
  void wait();
  std::unique_ptr<plat::PreparedImage> image;
  std::string error;

 private:
  std::string file_;
  float scale_;
  std::atomic<bool> claimed_{false}, done_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
};

// A part of an image in its pixels, from the top left.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Sprite {
  std::string path;
  std::string name;  // last component of the path
  std::string file;
  float width = 0, height = 0;  // world units, of the whole image
  int pixels_w = 0, pixels_h = 0;  // of the whole image
  PixelRect trim;  // what the file's picture covers (all of it unless trimmed)
  std::optional<plat::Rgba> fill;  // one flat colour: drawn as a rectangle
  // Where Resources keeps what becomes of it (its texture, its decodes): a sprite itself never changes.
  std::size_t slot = 0;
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

  // Files are looked for in each root in turn (the game's assets, then test fixtures); images decode on `jobs`.
  Resources(plat::Platform& platform, std::vector<std::string> roots, JobRunner& jobs)
      : platform_(platform), roots_(std::move(roots)), jobs_(jobs) {}

  // nullptr when the path has no readable image (a fault of the content): problem() says why. Its pixels may come
  // later: see texture().
  const Sprite* sprite(const std::string& path);
  // The sprite's texture, made now if it is not yet (0 for a broken image).
  plat::TextureId texture(const Sprite& sprite);
  // The sprite's texture if its image has decoded, made now if it is not yet; 0 while it decodes or for a broken
  // image. Never waits for a decode.
  plat::TextureId texture_if_decoded(const Sprite& sprite) {
    const SpriteState& st = state(sprite);
    if (st.broken) return 0;
    if (!st.texture && st.decode && st.decode->done()) return texture(sprite);
    return st.texture;
  }
  // The texture the sprite holds now, made or not (0: none).
  plat::TextureId texture_held(const Sprite& sprite) const { return state(sprite).texture; }
  // The scale the sprite's texture was prepared for (0: none yet).
  float texture_scale(const Sprite& sprite) const { return state(sprite).texture_scale; }
  const Clip* clip(const std::string& path);
  // A clip loaded already (nullptr otherwise), without loading it.
  const Clip* loaded_clip(const std::string& path) const {
    const auto found = clips_.find(path);
    return found == clips_.end() ? nullptr : found->second.get();
  }
  // Loads these clips ahead of their first play (a platform that fetches them has them by then). One that is
  // missing or broken is left for clip() to report when it is played.
  void prefetch_clips(const std::vector<std::string>& paths);
  // Why a sprite or clip path gave nothing: the file that is missing, or the file and what is wrong with it.
  std::string problem(const std::string& path) const;
  // Problems met since the last call, one line each ("cannot load sprite Sprites/X: FILE: reason"), for the log.
  std::vector<std::string> take_new_problems() { return std::exchange(new_problems_, {}); }

  // Screen pixels per image pixel that images are readied for from now on. Where the platform prepares images
  // for a scale, a new one has the textures held, and those decoded ahead, made again for it on the background
  // thread; the old texture is drawn until the new one is made, so no frame waits for a decode.
  void set_scale(float scale);
  // Waits for the textures being made again and puts them in place (scripted play: the same frames every run).
  void finish_remaking();
  // Counts textures made again for a new scale: a picture made of them is out of date when it changes.
  std::uint64_t remade() const { return remade_; }
  // Starts the decodes of these sprites (a scene about to load, what a script will put on later).
  void prefetch(const std::vector<std::string>& paths);
  // A scene starts: from now on what is looked up, asked for ahead or wanted is kept by release_unwanted().
  void begin_scene() { ++scene_; }
  // Keeps a sprite's texture for this scene (what a kept object draws), decoding it again if it was let go.
  void want(const Sprite& sprite);
  // Lets go of the textures, and the decodes on their way, of every sprite this scene has not wanted. The textures
  // go in the following frames' time for textures (freeing many megabytes at once would cost the load's frame).
  void release_unwanted();
  // Sprites that hold a texture now.
  std::size_t textures_held() const;
  // Textures (or decodes on their way) let go of so far.
  std::size_t released() const { return released_; }
  // Lets go of textures released earlier and makes textures of decoded images for about `budget_ms` of this
  // thread's time (at least one of each, if any).
  void make_prefetched_textures(double budget_ms);
  // Textures still to be made, made again or let go.
  std::size_t pending() const { return pending_.size() + redoing_.size() + releasing_.size(); }
  // Images this thread had to decode itself, because it needed them before the background got to them.
  std::size_t decoded_here() const { return decoded_here_; }
  // The sprite paths of every image in a folder of any root ("Sprites/Elsa/" gives "Sprites/Elsa/EDress1", ...).
  std::vector<std::string> sprites_in(const std::string& folder) const;
  // "" when no root has the file.
  std::string file_for_sprite(const std::string& path) const { return find_file(path + ".png"); }
  // "<path>.sprite.json" beside an image file.
  static std::string sidecar_for(const std::string& image_file);
  std::string file_for_clip(const std::string& path) const { return find_file(path + ".wav"); }

 private:
  std::string find_file(const std::string& relative) const;
  void make_texture(const Sprite& sprite);
  void request_decode(const Sprite& sprite);
  // A decode of the sprite's image for the current scale, to take the place of its texture.
  void request_redo(const Sprite& sprite);
  void take_redo(const Sprite& sprite);
  std::shared_ptr<ImageDecode> post_decode(const Sprite& sprite);
  void note_problem(const std::string& kind, const std::string& path, const std::string& detail);

  // What becomes of a sprite, by its slot.
  struct SpriteState {
    // 0 until the texture is made, after a release, and for good if the image is broken.
    plat::TextureId texture = 0;
    std::shared_ptr<ImageDecode> decode;
    float texture_scale = 0;  // what the texture was prepared for
    // The texture made again for a new screen scale, on its way; the old one is drawn until it is made.
    std::shared_ptr<ImageDecode> redo;
    bool broken = false;
    std::uint64_t wanted_in = 0;  // the last scene that wanted it
  };
  SpriteState& state(const Sprite& sprite) { return states_[sprite.slot]; }
  const SpriteState& state(const Sprite& sprite) const { return states_[sprite.slot]; }
  std::deque<SpriteState> states_;  // a deque: a state stays where it is as sprites are added

  plat::Platform& platform_;
  std::vector<std::string> roots_;
  JobRunner& jobs_;
  float scale_ = 1;
  std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
  std::vector<const Sprite*> pending_;  // in the order their decodes were asked for
  std::vector<const Sprite*> redoing_;  // textures being made again for a new scale
  std::vector<plat::TextureId> releasing_;
  std::uint64_t remade_ = 0;
  std::size_t decoded_here_ = 0;
  std::uint64_t scene_ = 1;
  std::size_t released_ = 0;
  std::unordered_map<std::string, std::string> problems_;
  std::vector<std::string> new_problems_;
};

std::string last_path_component(const std::string& path);

}  // namespace eng
