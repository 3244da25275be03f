#pragma once
// A platform in front of another that notes what the engine asks of it: each texture's image file, the quads of
// a frame, and this thread's CPU time at every present.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/cpu_time.hpp"
#include "platform/platform.hpp"

namespace bench {

struct DrawnQuad {
  plat::TextureId texture = 0;
  plat::Quad quad;
};

class RecordingPlatform final : public plat::Platform {
 public:
  explicit RecordingPlatform(plat::Platform& inner) : inner_(inner) {}

  bool record_quads = false;   // keeps the quads of the frame being drawn
  bool stamp_presents = false;  // keeps the CPU time at the end of every present
  std::function<void()> after_present;

  const std::vector<DrawnQuad>& quads() const { return quads_; }
  const std::vector<double>& present_stamps() const { return stamps_; }
  void clear_stamps() { stamps_.clear(); }
  std::string file_of(plat::TextureId id) const {
    auto it = files_.find(id);
    return it == files_.end() ? std::string() : it->second;
  }

  plat::FrameInput poll() override { return inner_.poll(); }
  plat::Size screen_size() const override { return inner_.screen_size(); }
  bool draws_every_frame() const override { return inner_.draws_every_frame(); }
  void begin_draw(plat::Rgba clear) override {
    if (record_quads) quads_.clear();
    inner_.begin_draw(clear);
  }
  void draw_quad(plat::TextureId texture, const plat::Quad& quad) override {
    if (record_quads) quads_.push_back({texture, quad});
    inner_.draw_quad(texture, quad);
  }
  void fill_rect(float x, float y, float w, float h, plat::Rgba colour) override { inner_.fill_rect(x, y, w, h, colour); }
  void draw_text(const std::string& text, float x, float y, float h, plat::Rgba colour) override {
    inner_.draw_text(text, x, y, h, colour);
  }
  void present() override {
    inner_.present();
    if (stamp_presents) stamps_.push_back(eng::thread_cpu_ms());
    if (after_present) after_present();
  }
  plat::ImageRgb read_pixels() override { return inner_.read_pixels(); }
  std::function<plat::ImageRgb()> grab_pixels() override { return inner_.grab_pixels(); }
  void flush_drawing() override { inner_.flush_drawing(); }

  std::unique_ptr<plat::PreparedImage> prepare_image(const std::string& file, float scale,
                                                     std::string& error) const override {
    return inner_.prepare_image(file, scale, error);
  }
  plat::TextureInfo add_texture(std::unique_ptr<plat::PreparedImage> image) override {
    const std::string file = image ? image->file : "";
    const plat::TextureInfo info = inner_.add_texture(std::move(image));
    if (info.id) files_[info.id] = file;
    return info;
  }
  std::size_t texture_bytes() const override { return inner_.texture_bytes(); }
  using plat::Platform::load_sound;
  plat::SoundId load_sound(const std::string& file, std::string& error) override { return inner_.load_sound(file, error); }

  void play_once(plat::SoundId sound, int player, float volume) override { inner_.play_once(sound, player, volume); }
  void play_loop(plat::SoundId sound, int player, float volume) override { inner_.play_loop(sound, player, volume); }
  void set_player_volume(int player, float volume) override { inner_.set_player_volume(player, volume); }
  void stop_player(int player) override { inner_.stop_player(player); }
  void open_url(const std::string&) override {}  // a benchmark opens no browser
  void quit() override { inner_.quit(); }
  std::string data_dir() override { return inner_.data_dir(); }

 private:
  plat::Platform& inner_;
  std::vector<DrawnQuad> quads_;
  std::vector<double> stamps_;
  std::map<plat::TextureId, std::string> files_;
};

}  // namespace bench
