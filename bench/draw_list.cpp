/*
 * Turns the quads of the engine's latest frame into a flat list of sprites, writes such a list as
 * JSON, and replays it through SDL's software renderer under a CPU clock. The list is the only
 * link between the engine side and the SDL side. The replay does its slow work once, in the
 * constructor: decoding, scaling and creating textures. After that, a frame only walks the sprites
 * and their textures side by side by index, so the list must stay unchanged and alive for as long
 * as the drawing does.
 */
#include "draw_list.hpp"

#include <SDL.h>

#include <cmath>
#include <map>

#include "engine/cpu_time.hpp"
#include "engine/engine_testing.hpp"
#include "platform/png_codec.hpp"

namespace bench {

DrawList make_draw_list(eng::Engine& engine) {
  DrawList list;
  const plat::Size size = engine.screen_size();
  list.width = size.w;
  list.height = size.h;
  // With no scene loaded, the clear colour falls back to a default Rgba.
  list.clear = eng::testing::EngineView(engine).scene() ? eng::testing::EngineView(engine).scene()->clear : plat::Rgba{};
  int z = 0;
  for (const eng::Renderer::ScreenSprite& d : engine.screen_sprites()) {
    const plat::Quad& q = d.quad;
    // Edges from the top-left corner: along the texture's top (e) and down its left side (f).
    const float ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
    const float fx = q.x[3] - q.x[0], fy = q.y[3] - q.y[0];
    DrawSprite s;
    s.png = engine.resources().file_for_sprite(d.sprite->path);
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre however the quad is
    // turned.
    s.x = (q.x[0] + q.x[2]) / 2;
    s.y = (q.y[0] + q.y[2]) / 2;
    s.w = std::hypot(ex, ey);
    s.h = std::hypot(fx, fy);
    // A mirrored quad turns the other way round: SDL flips first, then turns.
    s.flip_x = ex * fy - ey * fx < 0;
    // Mirroring reverses the top edge, so it is negated before its angle is taken. An upright
    // mirrored quad with ex = -100, ey = 0 thus gives 0 degrees instead of 180.
    s.rotation = s.flip_x ? std::atan2(-ey, -ex) * 180.0f / float(M_PI) : std::atan2(ey, ex) * 180.0f / float(M_PI);
    s.z = z++;
    s.alpha = q.alpha;
    s.fill = d.sprite->fill;
    list.sprites.push_back(s);
  }
  return list;
}

nlohmann::ordered_json to_json(const DrawList& list) {
  nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
  for (const DrawSprite& s : list.sprites) {
    sprites.push_back({{"png", s.png}, {"x", s.x}, {"y", s.y}, {"w", s.w}, {"h", s.h}, {"rotation", s.rotation},
                       {"z", s.z}, {"flip_x", s.flip_x}, {"alpha", s.alpha}});
    // The key is left out for textured sprites, so a reader tells flat ones by its presence.
    if (s.fill) sprites.back()["fill"] = {s.fill->r, s.fill->g, s.fill->b, s.fill->a};
  }
  return {{"width", list.width}, {"height", list.height}, {"sprites", sprites}};
}

namespace {

// The file in its own format: one without alpha as XRGB8888, which SDL copies; one with alpha as ARGB8888, which
// SDL blends. Scaled once, filtered, to the whole pixels it is drawn at, so that each draw is a 1:1 blit.
SDL_Surface* load_fitted(const std::string& file, int w, int h, Uint32 opaque_format, bool& opaque) {
  std::string error;
  auto image = plat::decode_png_file(file, error, plat::ChannelOrder::bgra);
  if (!image) return nullptr;
  opaque = image->opaque;
  const Uint32 format = opaque ? opaque_format : Uint32(SDL_PIXELFORMAT_ARGB8888);
  // This surface borrows the decoded pixels, so image must outlive it; it is freed before the
  // return.
  SDL_Surface* loaded = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                                           image->width * 4, format);
  if (!loaded) return nullptr;
  // A sprite that rounds to zero width or height still gets a one-pixel surface.
  SDL_Surface* fitted = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, format);
  const bool same = fitted && fitted->w == loaded->w && fitted->h == loaded->h;
  if (fitted && (same ? SDL_BlitSurface(loaded, nullptr, fitted, nullptr)
                      : SDL_SoftStretchLinear(loaded, nullptr, fitted, nullptr)) != 0) {
    SDL_FreeSurface(fitted);
    fitted = nullptr;
  }
  SDL_FreeSurface(loaded);
  return fitted;
}

// Whole pixels, as SDL_RenderCopyEx takes them.
SDL_Rect whole_rect(const DrawSprite& s) {
  // Position and size are rounded separately: x = 100 with w = 25 gives left 88 (from 87.5) and
  // width 25.
  return {int(std::lround(s.x - s.w / 2)), int(std::lround(s.y - s.h / 2)), int(std::lround(s.w)),
          int(std::lround(s.h))};
}

// The size is part of the key, so one file drawn at two sizes gets two textures, while equal draws
// share one.
std::string fitted_key(const DrawSprite& s) {
  const SDL_Rect r = whole_rect(s);
  return s.png + "@" + std::to_string(r.w) + "x" + std::to_string(r.h);
}

}  // namespace

SdlDrawing::SdlDrawing(const DrawList& list) : list_(list) {
  // Counted, so that the game's SDL stays up when this lets go.
  video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video_) {
    error_ = SDL_GetError();
    return;
  }
  // The window's own surface format, as a window's software renderer draws into it.
  Uint32 window_format = SDL_PIXELFORMAT_RGB888;
  if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN)) {
    // The format is copied out here because the surface goes away with its window. Without a
    // window or surface the RGB888 default stays.
    if (SDL_Surface* surface = SDL_GetWindowSurface(probe)) window_format = surface->format->format;
    SDL_DestroyWindow(probe);
  }
  target_ = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, window_format);
  renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
  if (!renderer_) {
    error_ = SDL_GetError();
    return;
  }
  for (const DrawSprite& s : list.sprites) {
    const std::string key = fitted_key(s);
    if (s.fill || textures_.count(key)) continue;
    const SDL_Rect r = whole_rect(s);
    bool opaque = false;
    SDL_Surface* surface = load_fitted(s.png, r.w, r.h, window_format, opaque);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    // The texture has its own copy of the pixels, and SDL accepts null here.
    SDL_FreeSurface(surface);
    if (!texture) {
      error_ = "cannot load " + s.png + ": " + SDL_GetError();
      return;
    }
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    textures_[key] = texture;
  }
  // Reached only once every texture has loaded, so at() finds each key. Fills keep a null entry to
  // hold the indices in step with the sprites.
  for (const DrawSprite& s : list.sprites) drawn_.push_back(s.fill ? nullptr : textures_.at(fitted_key(s)));
}

// Textures go before their renderer, and the renderer before the surface it draws into. This also
// cleans up after a constructor that returned early.
SdlDrawing::~SdlDrawing() {
  for (auto& [file, texture] : textures_) SDL_DestroyTexture(texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(target_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Call only while error() is empty, since drawn_ is filled last.
double SdlDrawing::frame() {
  const double start = eng::thread_cpu_ms();
  SDL_SetRenderDrawColor(renderer_, list_.clear.r, list_.clear.g, list_.clear.b, list_.clear.a);
  SDL_RenderClear(renderer_);
  for (std::size_t i = 0; i < list_.sprites.size(); ++i) {
    const DrawSprite& s = list_.sprites[i];
    const Uint8 alpha = Uint8(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255));
    if (s.fill) {
      // The two alphas multiply: a fill alpha of 200 at sprite alpha 128 gives 100.
      const Uint8 a = Uint8(std::lround(s.fill->a * (alpha / 255.0)));
      SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, s.fill->r, s.fill->g, s.fill->b, a);
      const SDL_FRect rect{s.x - s.w / 2, s.y - s.h / 2, s.w, s.h};
      SDL_RenderFillRectF(renderer_, &rect);
      continue;
    }
    SDL_Texture* texture = drawn_[i];
    // Set on every draw, because sprites sharing a texture would otherwise inherit the previous
    // one's alpha.
    SDL_SetTextureAlphaMod(texture, alpha);
    // A see-through opaque image blends.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &mode);
    const bool blend_while = mode == SDL_BLENDMODE_NONE && alpha < 255;
    if (blend_while) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect dst = whole_rect(s);
    // A null centre in the other branch turns the sprite about the middle of dst, matching the
    // list's centre coordinates.
    if (s.rotation == 0 && !s.flip_x) SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    else SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, s.rotation, nullptr,
                          s.flip_x ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    // Restored so that the next sprite using this texture at full alpha is copied, not blended.
    if (blend_while) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  // SDL may queue draw calls until this point, so it must come before the clock is read.
  SDL_RenderPresent(renderer_);
  return eng::thread_cpu_ms() - start;
}

}  // namespace bench
