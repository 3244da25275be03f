#pragma once
// The browser backend: WebGL drawing, touch, mouse and keys, Web Audio, images the browser decodes, text drawn by
// a 2D canvas, pictures as a download or through the share sheet. The page's side lives in shell.js (window.WDU).
// Missing: nothing of the contract. A one-shot played before its sound arrived starts when it does, if soon enough.

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/platform.hpp"
#include "platform/web/web_renderer.hpp"

namespace plat::web {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  FrameInput poll() override;
  Size screen_size() const override { return size_; }
  bool draws_every_frame() const override { return draws_; }
  void begin_draw(Rgba clear) override;
  void draw_quad(TextureId texture, const Quad& quad) override;
  void fill_rect(float x, float y, float w, float h, Rgba colour) override;
  void draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height, Rgba colour) override;
  void present() override;
  void flush_drawing() override { renderer_.flush(); }
  ImageRgb read_pixels() override;

  std::unique_ptr<PreparedImage> prepare_image(const std::string& file, float scale,
                                               std::string& error) const override;
  TextureInfo add_texture(std::unique_ptr<PreparedImage> image) override;
  TextureId create_target(int width, int height) override;
  void begin_target(TextureId texture) override { renderer_.begin_target(static_cast<GLuint>(texture)); }
  void end_target() override { renderer_.end_target(); }
  // The page has put a texture's image in place.
  void image_arrived(GLuint texture) { renderer_.image_arrived(texture); }
  void image_cells(GLuint texture, int w, int h, const std::uint8_t* kinds) { renderer_.set_image(texture, w, h, kinds); }
  void release_texture(TextureId texture) override;
  std::size_t texture_bytes() const override { return texture_bytes_; }
  bool texture_arrived(TextureId texture) const override;
  bool sound_arrived(SoundId sound) const override;
  bool take_textures_changed() override;
  SoundId load_sound(const std::string& file, std::string& error) override;

  void play_once(SoundId sound, int player, float volume) override;
  void play_loop(SoundId sound, int player, float volume) override;
  void set_player_volume(int player, float volume) override;
  void stop_player(int player) override;

  bool save_picture(const std::string& file_name, std::function<void(const PictureSaved&)> done) override;
  void open_url(const std::string& address) override;
  void quit() override;
  std::string data_dir() override;

  // The page's own controls.
  bool started() const { return started_; }
  // False while the GPU context is lost or its textures are on their way back (it makes them again when it
  // returns); nothing is drawn or run meanwhile.
  bool gpu_ready();
  void set_draws(bool draws) { draws_ = draws; }
  // Follows the canvas's size on the page (device pixels, capped); true when it changed.
  bool follow_canvas();
  void set_screen_size(Size size);
  // Runs what the page finished since the last call (a picture saved or not).
  void deliver();
  bool picture_pending() const { return !pictures_.empty(); }
  void picture_done(int id, bool ok, const std::string& where, const std::string& error, std::size_t bytes);

 private:
  Renderer renderer_;
  bool started_ = false;
  bool textures_changed_ = false;  // textures changed since the engine last asked
  bool draws_ = true;
  Size size_;
  bool fixed_size_ = false;
  std::size_t texture_bytes_ = 0;
  std::map<TextureId, std::size_t> texture_sizes_;
  int next_picture_ = 1;
  std::map<int, std::function<void(const PictureSaved&)>> pictures_;
  std::deque<std::function<void()>> finished_;
};

// The one platform of the page, for the page's callbacks.
WebPlatform* current();

}  // namespace plat::web
