#pragma once
// A platform in front of the real one that can hold back a frame's drawing: the frame is kept as a list, and drawn
// only if it differs from the last one shown. Everything else (textures, pictures of groups, sound) goes straight
// through.

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace eng {

class FrameRecord final : public plat::Platform {
 public:
  explicit FrameRecord(plat::Platform& inner) : inner_(inner) {}

  // Screen drawing from here on is kept, not drawn.
  void begin_frame();
  // Ends the kept frame: true when it differs from the last one shown (or a group's picture was made again, or
  // `force`), and then it is drawn onto the real platform, ready to present.
  bool end_frame(bool force);
  // What is on the screen is no longer the last kept frame (drawn straight, or lost).
  void forget() { shown_valid_ = false; }

  plat::FrameInput poll() override { return inner_.poll(); }
  plat::Size screen_size() const override { return inner_.screen_size(); }
  void request_size(plat::Size size) override { inner_.request_size(size); }
  bool draws_every_frame() const override { return inner_.draws_every_frame(); }
  void begin_draw(plat::Rgba clear) override;
  void draw_quad(plat::TextureId texture, const plat::Quad& quad) override;
  void fill_rect(float x, float y, float w, float h, plat::Rgba colour) override;
  void draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height,
                 plat::Rgba colour) override;
  void present() override { inner_.present(); }
  void wait_for_input(double seconds) override { inner_.wait_for_input(seconds); }
  void flush_drawing() override;
  plat::ImageRgb read_pixels() override;
  std::function<plat::ImageRgb()> grab_pixels() override;

  std::unique_ptr<plat::PreparedImage> prepare_image(const std::string& file, float scale,
                                                     std::string& error) const override {
    return inner_.prepare_image(file, scale, error);
  }
  bool prepares_for_scale() const override { return inner_.prepares_for_scale(); }
  plat::TextureInfo add_texture(std::unique_ptr<plat::PreparedImage> image) override {
    return inner_.add_texture(std::move(image));
  }
  plat::TextureId create_target(int width, int height) override { return inner_.create_target(width, height); }
  void begin_target(plat::TextureId target) override;
  void end_target() override;
  void release_texture(plat::TextureId texture) override;
  std::size_t texture_bytes() const override { return inner_.texture_bytes(); }
  using plat::Platform::load_sound;
  plat::SoundId load_sound(const std::string& file, std::string& error) override {
    return inner_.load_sound(file, error);
  }
  void play_once(plat::SoundId sound, int player, float volume) override { inner_.play_once(sound, player, volume); }
  void play_loop(plat::SoundId sound, int player, float volume) override { inner_.play_loop(sound, player, volume); }
  void set_player_volume(int player, float volume) override { inner_.set_player_volume(player, volume); }
  void stop_player(int player) override { inner_.stop_player(player); }
  void open_url(const std::string& address) override { inner_.open_url(address); }
  void quit() override { inner_.quit(); }
  std::string data_dir() override { return inner_.data_dir(); }
  // The picture is of what has been drawn: the kept frame first.
  bool save_picture(const std::string& file_name, std::function<void(const PictureSaved&)> done) override {
    draw_kept();
    return inner_.save_picture(file_name, std::move(done));
  }

 private:
  struct Command {
    enum class Kind { clear, quad, rect, text } kind = Kind::clear;
    plat::TextureId texture = 0;
    float v[9] = {};  // the quad's corners and alpha; a rectangle's or text's place and size
    plat::Rgba colour;
    std::string text;
    bool operator==(const Command& o) const;
  };
  bool keeping() const { return recording_ && !in_target_; }
  // Draws what was kept so far and stops keeping (someone reads the frame back).
  void draw_kept();
  void draw(const Command& c);

  plat::Platform& inner_;
  bool recording_ = false;
  bool straight_ = false;  // the kept frame was drawn because someone read it back
  bool in_target_ = false;
  bool target_drawn_ = false;
  bool shown_valid_ = false;
  plat::Size size_, shown_size_;
  std::vector<Command> frame_, shown_;
};

}  // namespace eng
