#pragma once
// What the game needs from a platform. Three backends implement it: SDL2 (src/platform/sdl), headless
// (src/platform/headless) and the browser (src/platform/web); nothing else in the game includes SDL or the
// browser's APIs.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct Size {
  int w = 0;
  int h = 0;
  bool operator==(const Size&) const = default;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An RGB image, 8 bits per channel, rows top to bottom, no padding.
struct ImageRgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3
};

using TextureId = int;  // 0 is "no texture"
using SoundId = int;    // 0 is "no sound"

struct TextureInfo {
  TextureId id = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
};

// A textured quad in screen pixels: corners top-left, top-right, bottom-right, bottom-left of the texture.
struct Quad {
  float x[4] = {};
  float y[4] = {};
  float alpha = 1.0f;
};

// What happened since the last frame.
struct FrameInput {
  bool pointer_pressed = false;  // primary pointer went down (mouse button or finger, never both)
  float pointer_x = 0, pointer_y = 0;  // screen pixels
  bool back_held = false;  // Escape or the Android Back key is down
  bool quit_requested = false;  // window closed by the user
  bool paused = false;          // minimised or in the background: no game time passes
  bool redraw = false;          // the picture on the screen was lost (uncovered, restored): draw it again
  double dt = 0;                // seconds of real time since the previous frame (0 while paused)
};

// An image read and readied by a platform for its textures; what it holds is the platform's business.
struct PreparedImage {
  virtual ~PreparedImage() = default;
  std::string file;
  int width = 0, height = 0;  // of the image file
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Frame
  virtual FrameInput poll() = 0;
  // Sleeps until input arrives or `seconds` pass, when nothing on the screen can change before then; the next
  // poll's dt counts the sleep. A backend that need not sleep returns at once.
  virtual void wait_for_input(double /*seconds*/) {}
  virtual Size screen_size() const = 0;
  // Asks for a screen of this size (scripted play's resize): a window is resized, as a player would; a backend
  // that cannot does nothing.
  virtual void request_size(Size /*size*/) {}
  // Whether the game should draw this frame. The headless backend draws only when someone reads pixels.
  virtual bool draws_every_frame() const = 0;
  virtual void begin_draw(Rgba clear) = 0;
  virtual void draw_quad(TextureId texture, const Quad& quad) = 0;
  virtual void fill_rect(float x, float y, float w, float h, Rgba colour) = 0;
  // Text for the toast and the ad card; a backend without fonts may draw nothing.
  virtual void draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height, Rgba colour) = 0;
  virtual void present() = 0;
  // Carries out the drawing asked for so far (a renderer may batch it until present or a read-back).
  virtual void flush_drawing() {}
  // Reads back what has been drawn since begin_draw (before present).
  virtual ImageRgb read_pixels() = 0;
  // The same, split so that the frame waits only for a copy: the returned function, callable once on any thread,
  // makes the RGB image of it.
  virtual std::function<ImageRgb()> grab_pixels() {
    return [image = read_pixels()]() mutable { return std::move(image); };
  }

  // Resources: files are full paths to PNG and WAV files.
  // Reads an image file and readies it to become a texture that will mostly be drawn at `scale` screen pixels per
  // image pixel (a backend may pre-scale it once: the SDL software renderer does, so that drawing is a plain blit).
  // Safe on any thread, so that images decode while the game runs; nullptr and a reason in `error` when the file
  // cannot be read.
  virtual std::unique_ptr<PreparedImage> prepare_image(const std::string& file, float scale,
                                                       std::string& error) const = 0;
  // Whether prepare_image's scale changes what it makes (a pre-scaling backend): then a screen that changes size
  // wants its textures made again for the new scale.
  virtual bool prepares_for_scale() const { return false; }
  // Makes a texture of an image this platform prepared. Main thread only; cheap next to preparing it.
  virtual TextureInfo add_texture(std::unique_ptr<PreparedImage> image) = 0;
  TextureInfo load_texture(const std::string& file, float scale = 1) {
    std::string error;
    auto image = prepare_image(file, scale, error);
    return image ? add_texture(std::move(image)) : TextureInfo{};
  }
  // An offscreen texture to draw pictures into; 0 when the backend has none (the game then draws the parts).
  virtual TextureId create_target(int /*width*/, int /*height*/) { return 0; }
  // Draws go into the target, cleared to transparent, until end_target(); then it can be drawn like any texture,
  // looking as its parts would have drawn straight onto the screen.
  virtual void begin_target(TextureId) {}
  virtual void end_target() {}
  // Frees a texture and forgets it in the backend's own tables, so a later load of the same file makes a new one.
  // The id may name a later texture: whoever held it lets go of it here.
  virtual void release_texture(TextureId) {}
  // Bytes of pixels held by the textures made so far.
  virtual std::size_t texture_bytes() const = 0;
  // 0 and a reason in `error` for a file that is not a sound; 0 and no error when there is no audio device.
  virtual SoundId load_sound(const std::string& file, std::string& error) = 0;
  SoundId load_sound(const std::string& file) {
    std::string error;
    return load_sound(file, error);
  }

  // Sound: a player is a positive number chosen by the engine, one per sound player object and never given to
  // another object, so it grows through a run: keep players in a map, not an array. A looping player is stopped
  // before its object goes.
  virtual void play_once(SoundId sound, int player, float volume) = 0;
  virtual void play_loop(SoundId sound, int player, float volume) = 0;
  virtual void set_player_volume(int player, float volume) = 0;  // mute is volume 0
  virtual void stop_player(int player) = 0;

  // Pictures. A platform that keeps them its own way (the browser: a download, or the share sheet on a phone)
  // takes the frame drawn so far as a PNG named `file_name`, returns true, and later calls `done` on the main
  // thread before a frame. false: the game writes the picture into the data folder itself.
  struct PictureSaved {
    bool ok = false;
    std::string path;   // where it went ("Downloads/NAME.png")
    std::string error;  // why not
    std::size_t bytes = 0;
  };
  virtual bool save_picture(const std::string& /*file_name*/, std::function<void(const PictureSaved&)> /*done*/) {
    return false;
  }

  // System
  virtual void open_url(const std::string& address) = 0;
  virtual void quit() = 0;
  virtual std::string data_dir() = 0;  // persistent per-app folder, ends without a slash
};

}  // namespace plat
