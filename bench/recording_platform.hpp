/*
 * Wraps an existing platform and forwards calls to it unchanged, with two exceptions: open_url
 * does nothing, and present adds work of its own after the inner present returns. At that point it
 * can store the thread's CPU time and run a callback. A benchmark turns stamping on, runs frames
 * through this object, then reads the stamps and clears them before the next measurement.
 */
#pragma once
// A platform in front of another that notes this thread's CPU time at every present.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/cpu_time.hpp"
#include "platform/platform.hpp"

namespace bench {

class RecordingPlatform final : public plat::Platform {
 public:
  // Keeps only a reference, so the inner platform must outlive this object.
  explicit RecordingPlatform(plat::Platform& inner) : inner_(inner) {}

  bool stamp_presents = false;  // keeps the CPU time at the end of every present
  // Runs at the end of every present, whether or not stamps are kept; skipped while empty.
  std::function<void()> after_present;

  // Stamps are running totals in milliseconds, so a cost is the difference of two: 12.0 then 15.5
  // means 3.5 ms. The reference is to the live list, which later presents extend.
  const std::vector<double>& present_stamps() const { return stamps_; }
  void clear_stamps() { stamps_.clear(); }

  plat::FrameInput poll() override { return inner_.poll(); }
  plat::Size screen_size() const override { return inner_.screen_size(); }
  void request_size(plat::Size size) override { inner_.request_size(size); }
  bool prepares_for_scale() const override { return inner_.prepares_for_scale(); }
  bool draws_every_frame() const override { return inner_.draws_every_frame(); }
  void begin_draw(plat::Rgba clear) override { inner_.begin_draw(clear); }
  void draw_quad(plat::TextureId texture, const plat::Quad& quad) override { inner_.draw_quad(texture, quad); }
  void fill_rect(float x, float y, float w, float h, plat::Rgba colour) override { inner_.fill_rect(x, y, w, h, colour); }
  void draw_text(const std::string& text, float x, float y, float h, plat::Rgba colour) override {
    inner_.draw_text(text, x, y, h, colour);
  }
  void present() override {
    inner_.present();
    // Taken after the inner present, so its CPU cost counts towards the frame just ended. The
    // callback runs later, so its cost falls into the next interval. Stamps compare only when
    // every present comes from the same thread.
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
    return inner_.add_texture(std::move(image));
  }
  std::size_t texture_bytes() const override { return inner_.texture_bytes(); }
  plat::TextureId create_target(int width, int height) override { return inner_.create_target(width, height); }
  void begin_target(plat::TextureId target) override { inner_.begin_target(target); }
  void end_target() override { inner_.end_target(); }
  void release_texture(plat::TextureId texture) override { inner_.release_texture(texture); }
  using plat::Platform::load_sound;
  // Overriding one overload hides the base's others from callers using this type, hence the
  // using-declaration above.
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
  std::vector<double> stamps_;
};

}  // namespace bench
