#pragma once
// Window, renderer, textures and drawing of the SDL backend.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace plat::sdl {

// True for GL_RENDERER strings of rasterisers that run on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool is_software_rasteriser(std::string_view gl_renderer);

// GL_RENDERER of the default OpenGL context, or why there is none.
struct GlProbe {
  std::string renderer;  // empty when there is no OpenGL
  std::string error;
  bool lasting = true;   // false when the probe itself failed (no answer in time): worth asking again next time
  bool remembered = false;
};
// Where processes can be forked, the probe runs in a child process before SDL starts in this one: a software
// rasteriser starts a thread per core for a context, and they stay after the context is gone. Elsewhere, or when
// SDL is running here already (nullopt), Video::open probes in this process.
std::optional<GlProbe> probe_gl_apart();

// What tells one OpenGL driver from another without making a context, which is what the probe costs: the
// display and its server's start, the environment that picks drivers, the GL libraries' files and the GPUs' kernel
// drivers. Any of these changing makes a new probe.
std::string gl_driver_key();
// The probe's answer kept in `folder` for `key`; nullopt when there is none for this key (or it cannot be read).
std::optional<GlProbe> remembered_gl_probe(const std::string& folder, const std::string& key);
// Keeps a lasting answer (a probe that did not answer is not kept); quietly nothing when the folder is not writable.
void remember_gl_probe(const std::string& folder, const std::string& key, const GlProbe& probe);

class Video {
 public:
  Video() = default;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video();

  // Opens the window and its renderer; false and a reason in `error` when that fails. `probe` is what
  // probe_gl_apart() found, if it ran.
  bool open(const SdlOptions& options, const std::optional<GlProbe>& probe, std::string& error);

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  bool has_vsync() const { return vsync_; }

  Size output_size() const;
  // Where the game draws: the whole output, or a window taller than wide its middle square (the game is
  // played in landscape; cropping it would cut its buttons).
  SDL_Rect game_area() const;
  Size game_size() const {
    const SDL_Rect a = game_area();
    return {a.w, a.h};
  }
  // Window coordinates (points) to pixels of the game's area; they differ on hi-DPI screens.
  void to_output_pixels(float& x, float& y) const;
  void resize_window(Size size) { SDL_SetWindowSize(window_, size.w, size.h); }

  void begin_draw(Rgba clear);
  void draw_quad(TextureId texture, const Quad& quad);
  void fill_rect(float x, float y, float w, float h, Rgba colour);
  // The frame's clear, where it waits still: before anything drawn past this class.
  void flush_clear();
  ImageRgb read_pixels();
  std::function<ImageRgb()> grab_pixels();
  void present();

  // Any thread: decodes and, for the software renderer, pre-scales.
  std::unique_ptr<PreparedImage> prepare_image(const std::string& file, float scale, std::string& error) const;
  // The software renderer's images are scaled for the screen as they are prepared.
  bool prescales() const { return software_; }
  TextureInfo add_texture(std::unique_ptr<PreparedImage> image);
  std::size_t texture_bytes() const { return texture_bytes_; }
  TextureId create_target(int width, int height);
  void begin_target(TextureId target);
  void end_target();
  void release_texture(TextureId texture);

 private:
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;          // of the image file
    int pixels_w = 0, pixels_h = 0;     // of the texture (smaller when the software renderer pre-scaled it)
    bool straight = true;               // a drawing target whose colours end_target() makes straight alpha
    bool opaque = false;                // copied rather than blended when drawn whole and upright
    bool target = false;                // a drawing target (a flattened group's picture)
    // The software renderer's copy scaled to the size the image stands at, so that drawing it there is
    // a 1:1 blit rather than a scaling one.
    SDL_Texture* fit = nullptr;
    int fit_w = 0, fit_h = 0;
    int last_w = 0, last_h = 0, same_size_draws = 0;  // how long it has been drawn at one size in a row
    std::uint64_t fit_drawn = 0;                      // the frame its fit was last drawn in
  };

  bool create_renderer(RendererChoice choice);
  // Draws go to the game's area (a target's end, a window resize reset it).
  void apply_viewport();
  void draw_upright(Texture& t, const Quad& quad, std::uint8_t alpha);
  // `t` stretched to w x h (software renderer): its fit, or a scratch texture's corner `from`; null when it cannot be.
  SDL_Texture* stretched(Texture& t, int w, int h, SDL_Rect& from);
  void draw_turned(const Texture& t, const Quad& quad, std::uint8_t alpha);
  void draw_geometry(const Texture& t, const Quad& quad, std::uint8_t alpha);
  TextureId keep(const Texture& texture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool software_ = false;
  // The software renderer's opaque images are in the window's own format, which it copies with no conversion.
  Uint32 opaque_format_ = SDL_PIXELFORMAT_ARGB8888;
  struct Scratch {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t used = 0;  // the frame it was last drawn from
  };
  Scratch scratch_argb_, scratch_opaque_;  // by format
  std::uint64_t frame_ = 0;                // frames begun
  void drop_unseen_fits();
  void drop(Scratch& scratch);
  std::optional<Rgba> pending_clear_;  // the frame's clear, until a draw shows whether anything of it is seen
  std::size_t texture_bytes_ = 0;
  TextureId target_ = 0;
  std::vector<Texture> textures_;  // id - 1
  // By file and size: the same file prepared for another scale is another texture.
  std::unordered_map<std::string, TextureId> texture_by_file_;
};

}  // namespace plat::sdl
