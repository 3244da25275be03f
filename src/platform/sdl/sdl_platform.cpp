#include "platform/sdl/sdl_platform.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/sdl/sdl_video.hpp"

namespace plat {
namespace sdl {
namespace {

constexpr double kMaxDt = 0.1;
constexpr int kCapHz = 60;
// The longest sleep with nothing to do: whatever the game might wait for unseen is at most this late.
constexpr double kMaxSleep = 0.5;
// A vsync that lets most of the first frames through faster than this does not wait for the display.
constexpr double kVsyncFastFrame = 0.004;
constexpr int kVsyncCheckFrames = 60;

// SDL and its libraries, started and stopped once per platform. SDL's state is global, hence one at a time.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool start(std::string& error) {
    if (running_session) {
      error = "an SDL platform is already open";
      return false;
    }
    SDL_SetMainReady();
    // One pointer: touches arrive as mouse events, never the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Back must reach the game (quit dialog) instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("no display: ") + SDL_GetError();
      SDL_Quit();
      return false;
    }
    started_ = running_session = true;
    // Without a display SDL falls back to drivers that draw nowhere; only take those when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && std::strstr(asked, driver.c_str()))) {
      error = "no display (SDL found only its " + driver + " video driver)";
      return false;
    }
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
      return false;
    }
    ttf_ = true;
    return true;
  }

  ~Session() {
    if (!started_) return;
    if (ttf_) TTF_Quit();
    Mix_Quit();
    SDL_Quit();
    running_session = false;
  }

 private:
  static inline bool running_session = false;
  bool started_ = false;
  bool ttf_ = false;
};

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(const SdlOptions& options) : options_(options) {}

  bool open(std::string& error) {
    // Before SDL starts here: the probe's process must not share this one's display connection.
    std::optional<GlProbe> probe;
    if (options_.renderer == RendererChoice::automatic) {
      // The probe costs a GL context in a child process, a good part of the first frame's wait: its answer is
      // kept for this machine's driver.
      std::string folder = options_.data_dir;
      if (folder.empty()) {
        if (char* path = SDL_GetPrefPath(options_.org.c_str(), options_.app.c_str())) {
          folder = path;
          SDL_free(path);
        }
      }
      const std::string key = gl_driver_key();
      probe = remembered_gl_probe(folder, key);
      if (!probe) {
        probe = probe_gl_apart();
        if (probe) remember_gl_probe(folder, key, *probe);
      }
    }
    if (!session_.start(error)) return false;
    if (!video_.open(options_, probe, error)) return false;
    std::string audio_error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !audio_.open(audio_error)) {
      if (audio_error.empty()) audio_error = SDL_GetError();
      std::fprintf(stderr, "platform_sdl: no sound: %s\n", audio_error.c_str());
    }
    text_ = std::make_unique<Text>(video_.renderer(), options_.font_file);
    vsync_trusted_ = video_.has_vsync();
    frequency_ = double(SDL_GetPerformanceFrequency());
    last_poll_ = SDL_GetPerformanceCounter();
    return true;
  }

  FrameInput poll() override {
    // A frame that presented nothing did not wait for vsync either.
    if (!vsync_trusted_ || paused_ || !presented_) wait_for_next_frame();
    presented_ = false;

    FrameInput in;
    bool back_went_down = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, in, back_went_down);
    if (!in.pointer_pressed) {
      in.pointer_x = pointer_x_;
      in.pointer_y = pointer_y_;
    }
    in.back_held = escape_down_ || ac_back_down_ || back_went_down;
    in.quit_requested = quit_;
    follow_pause();
    time_frame(in);
    return in;
  }

  void handle(const SDL_Event& e, FrameInput& in, bool& back_went_down) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        handle_window(e.window.event);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        background_ = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        background_ = false;
        redraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        redraw_ = true;
        break;
      case SDL_MOUSEMOTION:
        set_pointer(float(e.motion.x), float(e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Only the first press of a frame counts, and later motion must not move it.
        if (e.button.button == SDL_BUTTON_LEFT && !in.pointer_pressed) {
          set_pointer(float(e.button.x), float(e.button.y));
          in.pointer_pressed = true;
          in.pointer_x = pointer_x_;
          in.pointer_y = pointer_y_;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Scancode key = e.key.keysym.scancode;
        if (key != SDL_SCANCODE_ESCAPE && key != SDL_SCANCODE_AC_BACK) break;
        const bool down = e.type == SDL_KEYDOWN;
        (key == SDL_SCANCODE_ESCAPE ? escape_down_ : ac_back_down_) = down;
        // A press released within the same frame still shows for that frame.
        if (down) back_went_down = true;
        break;
      }
      // Finger events are dropped: SDL turns the primary touch into mouse events already.
      default:
        break;
    }
  }

  void handle_window(Uint8 event) {
    switch (event) {
      case SDL_WINDOWEVENT_CLOSE:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        redraw_ = true;
        break;
      // The window's picture was lost or changed size.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        redraw_ = true;
        break;
      default:
        break;
    }
  }

  // A minimised window or an app in the background stops its sounds and its game time.
  void follow_pause() {
    const bool pause = minimised_ || background_;
    if (pause == paused_) return;
    if (pause) audio_.pause_all();
    else audio_.resume_all();
    paused_ = pause;
  }

  void time_frame(FrameInput& in) {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed = double(now - last_poll_) / frequency_;
    last_poll_ = now;
    check_vsync(elapsed);
    in.paused = paused_;
    // A long frame counts a tenth of a second at most, a sleep with nothing to do all of it.
    const double slept = std::min(slept_, elapsed);
    slept_ = 0;
    in.dt = paused_ ? 0.0 : slept + std::min(elapsed - slept, kMaxDt);
    // Kept until a frame runs to draw it.
    in.redraw = redraw_ && !paused_;
    if (!paused_) redraw_ = false;
  }

  void wait_for_input(double seconds) override {
    // Within a frame the frame cap, or vsync, paces the loop as ever.
    if (quit_ || !(seconds > 1.0 / kCapHz)) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    SDL_WaitEventTimeout(nullptr, int(std::ceil(std::min(seconds, kMaxSleep) * 1000)));
    slept_ += double(SDL_GetPerformanceCounter() - start) / frequency_;
  }

  Size screen_size() const override { return video_.game_size(); }
  void request_size(Size size) override { video_.resize_window(size); }
  bool draws_every_frame() const override { return true; }
  void begin_draw(Rgba clear) override { video_.begin_draw(clear); }
  void draw_quad(TextureId texture, const Quad& quad) override { video_.draw_quad(texture, quad); }
  void fill_rect(float x, float y, float w, float h, Rgba colour) override { video_.fill_rect(x, y, w, h, colour); }
  void draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height,
                 Rgba colour) override {
    video_.flush_clear();
    text_->draw(text, centre_x, centre_y, pixel_height, colour);
  }
  void present() override {
    video_.present();
    text_->end_frame();
    presented_ = true;
  }
  ImageRgb read_pixels() override { return video_.read_pixels(); }
  std::function<ImageRgb()> grab_pixels() override { return video_.grab_pixels(); }
  void flush_drawing() override { SDL_RenderFlush(video_.renderer()); }

  std::unique_ptr<PreparedImage> prepare_image(const std::string& file, float scale,
                                               std::string& error) const override {
    return video_.prepare_image(file, scale, error);
  }
  bool prepares_for_scale() const override { return video_.prescales(); }
  TextureInfo add_texture(std::unique_ptr<PreparedImage> image) override {
    return video_.add_texture(std::move(image));
  }
  std::size_t texture_bytes() const override { return video_.texture_bytes(); }
  TextureId create_target(int width, int height) override { return video_.create_target(width, height); }
  void begin_target(TextureId target) override { video_.begin_target(target); }
  void end_target() override { video_.end_target(); }
  void release_texture(TextureId texture) override { video_.release_texture(texture); }
  SoundId load_sound(const std::string& file, std::string& error) override { return audio_.load(file, error); }

  void play_once(SoundId sound, int player, float volume) override { audio_.play_once(sound, player, volume); }
  void play_loop(SoundId sound, int player, float volume) override { audio_.play_loop(sound, player, volume); }
  void set_player_volume(int player, float volume) override { audio_.set_player_volume(player, volume); }
  void stop_player(int player) override { audio_.stop_player(player); }

  void open_url(const std::string& address) override {
    if (SDL_OpenURL(address.c_str()) != 0) {
      std::fprintf(stderr, "platform_sdl: cannot open %s: %s\n", address.c_str(), SDL_GetError());
    }
  }
  // The main loop ends when it sees quit_requested, so everything is torn down in order.
  void quit() override { quit_ = true; }

  std::string data_dir() override {
    if (!data_dir_.empty()) return data_dir_;
    char* path = SDL_GetPrefPath(options_.org.c_str(), options_.app.c_str());
    if (!path) {
      std::fprintf(stderr, "platform_sdl: no data folder: %s\n", SDL_GetError());
      return {};
    }
    data_dir_ = path;
    SDL_free(path);
    while (data_dir_.size() > 1 && (data_dir_.back() == '/' || data_dir_.back() == '\\')) data_dir_.pop_back();
    return data_dir_;
  }

 private:
  void set_pointer(float x, float y) {
    video_.to_output_pixels(x, y);
    pointer_x_ = x;
    pointer_y_ = y;
  }

  void wait_for_next_frame() {
    const Uint64 period = SDL_GetPerformanceFrequency() / kCapHz;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < next_frame_) {
      const Uint64 ms = ((next_frame_ - now) * 1000 + Uint64(frequency_) - 1) / Uint64(frequency_);
      SDL_Delay(Uint32(ms));
      now = SDL_GetPerformanceCounter();
    }
    // After a long frame start afresh instead of rushing to catch up.
    next_frame_ = now >= next_frame_ + period ? now + period : next_frame_ + period;
  }

  void check_vsync(double elapsed) {
    if (!vsync_trusted_ || vsync_frames_ >= kVsyncCheckFrames) return;
    if (elapsed < kVsyncFastFrame) ++vsync_fast_frames_;
    if (++vsync_frames_ == kVsyncCheckFrames && vsync_fast_frames_ > kVsyncCheckFrames / 2) {
      vsync_trusted_ = false;
      if (options_.verbose) std::fprintf(stderr, "platform_sdl: vsync does not wait here, capping at %d Hz\n", kCapHz);
    }
  }

  SdlOptions options_;
  // Declared first so that it is torn down last.
  Session session_;
  Video video_;
  Audio audio_;
  std::unique_ptr<Text> text_;

  double frequency_ = 1;
  Uint64 last_poll_ = 0;
  Uint64 next_frame_ = 0;
  double slept_ = 0;  // seconds slept in wait_for_input since the last poll
  bool presented_ = false;
  bool redraw_ = false;
  bool vsync_trusted_ = false;
  int vsync_frames_ = 0;
  int vsync_fast_frames_ = 0;

  float pointer_x_ = 0, pointer_y_ = 0;
  bool escape_down_ = false, ac_back_down_ = false;
  bool quit_ = false;
  bool minimised_ = false, background_ = false, paused_ = false;
  std::string data_dir_;
};

}  // namespace
}  // namespace sdl

std::unique_ptr<Platform> make_sdl_platform(const SdlOptions& options, std::string& error) {
  auto platform = std::make_unique<sdl::SdlPlatform>(options);
  if (!platform->open(error)) return nullptr;
  return platform;
}

}  // namespace plat
