#pragma once
// Sprites and sound clips by resource path ("Sprites/Elsa/EDress1", "Audio/click"), each loaded once per run.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/jobs.hpp"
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

  // Files are looked for in each root in turn (the game's assets, then test fixtures). Images are decoded ahead on
  // `jobs` when asked to.
  Resources(plat::Platform& platform, std::vector<std::string> roots, BackgroundJobs& jobs)
      : platform_(platform), roots_(std::move(roots)), jobs_(jobs) {}

  // nullptr when the path has no readable file (a fault of the content): problem() says why.
  const Sprite* sprite(const std::string& path);
  const Clip* clip(const std::string& path);
  // Why a sprite or clip path gave nullptr: the file that is missing, or the file and what is wrong with it.
  std::string problem(const std::string& path) const;

  // Screen pixels per image pixel that images are readied for from now on.
  void set_scale(float scale) { scale_ = scale; }
  // Decodes the images of these sprite paths on the background thread, so that a later sprite() costs only the
  // making of its texture.
  void prefetch(const std::vector<std::string>& paths);
  // Makes textures of decoded images for about `budget_ms` of this thread's time (at least one, if any is ready).
  void make_prefetched_textures(double budget_ms);
  // The sprite paths of every image in a folder of any root ("Sprites/Elsa/" gives "Sprites/Elsa/EDress1", ...).
  std::vector<std::string> sprites_in(const std::string& folder) const;
  bool prefetching() const { return !in_flight_.empty() || !decoded_.empty(); }
  // Problems met since the last call, one line each ("cannot load sprite Sprites/X: FILE: reason"), for the log.
  std::vector<std::string> take_new_problems() { return std::exchange(new_problems_, {}); }
  // "" when no root has the file.
  std::string file_for_sprite(const std::string& path) const { return find_file(path + ".png"); }
  std::string file_for_clip(const std::string& path) const { return find_file(path + ".wav"); }

 private:
  std::string find_file(const std::string& relative) const;
  const Sprite* make_sprite(const std::string& path, std::unique_ptr<plat::PreparedImage> image);

  plat::Platform& platform_;
  std::vector<std::string> roots_;
  BackgroundJobs& jobs_;
  float scale_ = 1;
  std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
  void note_problem(const std::string& kind, const std::string& path, const std::string& detail);
  std::unordered_map<std::string, std::string> problems_;
  std::vector<std::string> new_problems_;
  // Main thread only: paths being decoded, and decoded images waiting for their textures.
  std::unordered_set<std::string> in_flight_;
  std::vector<std::pair<std::string, std::unique_ptr<plat::PreparedImage>>> decoded_;
};

std::string last_path_component(const std::string& path);

}  // namespace eng
