#pragma once
// SDL2 backend of the platform contract (platform/platform.hpp).
//
// Implemented:
//  - Resizable hi-DPI window, optional desktop fullscreen (opened at the desktop's size: no window manager may be
//    there to make it so); screen_size() and pointer positions in output pixels.
//  - Renderer: accelerated with vsync, or SDL's software renderer straight to the window surface. Auto picks
//    software when OpenGL itself is a software rasteriser (probed in a child process, which takes the
//    rasteriser's threads with it; the answer is kept in the data folder and asked again only when what identifies
//    the GL driver changes). Without vsync, or in a frame that presented nothing, poll() caps the frame
//    rate at 60 Hz. wait_for_input() sleeps in SDL_WaitEventTimeout, half a second at most.
//  - Textures from PNG (platform/png_codec, linear filtering, alpha blending); upright quads blitted, turned quads as
//    geometry (GPU) or rotated by the blitter (software); blended rectangles; text via SDL_ttf with a cache of
//    rendered strings; read-back of the frame as RGB24.
//  - Software renderer: textures of 64 px and more are pre-scaled once, filtered, to the game's scale hint, so
//    that most draws are plain blits.
//  - Mouse and touch as one primary pointer (SDL's mouse events, synthesised from touch; finger events dropped).
//  - A window uncovered, shown, restored or resized, or a renderer reset, asks for a redraw.
//  - Escape and the Android Back key (SDL_SCANCODE_AC_BACK) as Back held; window close as quit_requested.
//  - WAV sounds through SDL_mixer: one-shots on free channels, one reserved channel per looping player, per-player
//    volume, stop. Without an audio device the game runs silent.
//  - Pause while minimised or in the background: paused flag, dt 0, all channels paused.
//  - open_url (SDL_OpenURL), quit (reported by the next poll), data_dir (SDL_GetPrefPath).
//
// Missing:
//  - Only one SDL platform may be open at a time (SDL's state is global).
//  - No SDL_main entry point: targets that need one (Android, iOS) must provide it around the game's main.
//  - The software renderer samples what it still scales or turns with nearest filtering; a texture loaded before a
//    resize keeps its old pre-scale (sharpness only).
//  - No multi-touch: only the primary pointer reaches the game.
//  - Images are PNG only; sounds other than WAV are untested (whatever SDL_mixer accepts will load).

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace plat {

enum class RendererChoice { automatic, gpu, software };

struct SdlOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  RendererChoice renderer = RendererChoice::automatic;
  bool verbose = false;  // says on stderr which renderer it took and why, not only what went wrong
  std::string title = "Winter Dress-Up";
  std::string org = "quellory";
  std::string app = "winter-dress-up";
  std::string font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Where `auto` keeps the OpenGL probe's answer for the next start; empty: SDL's preference path for org/app.
  std::string data_dir;
};

// nullptr and a one-line reason in `error` when there is no display (or SDL cannot start).
std::unique_ptr<Platform> make_sdl_platform(const SdlOptions& options, std::string& error);

}  // namespace plat
