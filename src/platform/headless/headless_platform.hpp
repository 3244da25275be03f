#pragma once
// Headless backend: the same game with no window and no audio device.
// Implemented: an off-screen RGB frame buffer with a software rasteriser (bilinear, alpha-blended quads and
//   rectangles), PNG textures and their release, sounds that are checked and recorded but not played (which
//   players loop, at what volume), a data folder, a settable screen size.
// Missing: text (draw_text draws nothing: toasts show as their box only), real audio, URLs open nothing.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace plat {

struct HeadlessOptions {
  int width = 1280, height = 720;
  bool render_all = false;  // draw every frame (for timing the renderer); otherwise only when pixels are read
  std::string data_dir;     // default: $XDG_DATA_HOME or ~/.local/share, then quellory/winter-dress-up
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options);
  ~HeadlessPlatform() override;

  FrameInput poll() override { return {}; }
  Size screen_size() const override { return size_; }
  void set_screen_size(Size size) { size_ = size; }
  void request_size(Size size) override { set_screen_size(size); }
  bool draws_every_frame() const override { return options_.render_all; }
  void begin_draw(Rgba clear) override;
  void draw_quad(TextureId texture, const Quad& quad) override;
  void fill_rect(float x, float y, float w, float h, Rgba colour) override;
  void draw_text(const std::string&, float, float, float, Rgba) override {}
  void present() override {}
  ImageRgb read_pixels() override;

  std::unique_ptr<PreparedImage> prepare_image(const std::string& file, float scale,
                                               std::string& error) const override;
  TextureInfo add_texture(std::unique_ptr<PreparedImage> image) override;
  void release_texture(TextureId texture) override;
  std::size_t texture_bytes() const override { return texture_bytes_; }
  SoundId load_sound(const std::string& file, std::string& error) override;
  void play_once(SoundId, int, float) override {}
  void play_loop(SoundId, int player, float volume) override { loops_[player] = volume; }
  void set_player_volume(int player, float volume) override;
  void stop_player(int player) override { loops_.erase(player); }
  // The players whose loops would be sounding now, with their volumes.
  const std::map<int, float>& loops() const { return loops_; }
  // The sound files loaded so far, in order.
  const std::vector<std::string>& sounds_loaded() const { return sounds_; }
  // A network's late files, for tests: whether a texture's pixels or a sound have arrived (all have, unless set).
  std::function<bool(TextureId)> texture_arrival;
  std::function<bool(SoundId)> sound_arrival;
  bool texture_arrived(TextureId texture) const override { return !texture_arrival || texture_arrival(texture); }
  bool sound_arrived(SoundId sound) const override { return !sound_arrival || sound_arrival(sound); }

  void open_url(const std::string&) override {}
  void quit() override {}
  std::string data_dir() override;

 private:
  struct Texture {
    int w = 0, h = 0;  // 0 once released
    std::vector<std::uint8_t> rgba;
  };
  HeadlessOptions options_;
  Size size_;
  std::vector<Texture> textures_;
  std::size_t texture_bytes_ = 0;
  std::vector<std::string> sounds_;
  std::map<int, float> loops_;
  std::vector<float> frame_;  // RGB, 0..255, width * height * 3
};

}  // namespace plat
