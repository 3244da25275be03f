/*
 * Reduces the screen quads the engine holds for its current frame to centred rectangles with an
 * angle and a mirror flag, and turns that list into JSON or draws it on SDL's software renderer to
 * time it. SdlDrawing loads its textures while it is constructed, so that frame() pays for drawing
 * and not for decoding. A constructor that stops early leaves a text in error(), and frame()
 * relies on that being empty.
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
  list.clear = eng::testing::EngineView(engine).scene() ? eng::testing::EngineView(engine).scene()->clear : plat::Rgba{};
  int z = 0;
  for (const eng::Renderer::ScreenSprite& d : engine.screen_sprites()) {
    const plat::Quad& q = d.quad;
    // Edges from the top-left corner: along the texture's top (e) and down its left side (f).
    const float ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
    const float fx = q.x[3] - q.x[0], fy = q.y[3] - q.y[0];
    DrawSprite s;
    s.png = engine.resources().file_for_sprite(d.sprite->path);
    // The midpoint of two opposite corners is the centre whatever the rotation.
    s.x = (q.x[0] + q.x[2]) / 2;
    s.y = (q.y[0] + q.y[2]) / 2;
    // Edge lengths, not the bounding box, so turning a sprite leaves its size alone: an edge of
    // (3, 4) gives 5.
    s.w = std::hypot(ex, ey);
    s.h = std::hypot(fx, fy);
    // A mirrored quad turns the other way round: SDL flips first, then turns.
    s.flip_x = ex * fy - ey * fx < 0;
    // An upright mirrored quad has its top edge at (-w, 0) and its side at (0, h): the cross
    // product is negative, and negating the edge gives 0 degrees instead of 180.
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
    if (s.fill) sprites.back()["fill"] = {s.fill->r, s.fill->g, s.fill->b, s.fill->a};
  }
  return {{"width", list.width}, {"height", list.height}, {"sprites", sprites}};
}

namespace {

SDL_Surface* load_scaled(const std::string& file, float scale) {
  std::string error;
  auto image = plat::decode_png_file(file, error, plat::ChannelOrder::bgra);
  if (!image) return nullptr;
  SDL_Surface* loaded = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                                           image->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!loaded) return nullptr;
  // The first surface only borrows the decoded pixels, which go away on return; the duplicate owns
  // its own.
  SDL_Surface* argb = SDL_DuplicateSurface(loaded);
  SDL_FreeSurface(loaded);
  // Images are only ever shrunk, and those under 64 pixels on a side stay as they are.
  if (!argb || scale >= 0.98f || argb->w < 64 || argb->h < 64) return argb;
  const int w = std::max(1, int(std::lround(argb->w * double(scale))));
  const int h = std::max(1, int(std::lround(argb->h * double(scale))));
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (scaled && SDL_SoftStretchLinear(argb, nullptr, scaled, nullptr) == 0) {
    SDL_FreeSurface(argb);
    return scaled;
  }
  SDL_FreeSurface(scaled);
  return argb;
}

}  // namespace

// The list is kept by reference, so it must outlive this object.
SdlDrawing::SdlDrawing(const DrawList& list, float texture_scale) : list_(list) {
  // Counted, so that the game's SDL stays up when this lets go.
  video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video_) {
    error_ = SDL_GetError();
    return;
  }
  target_ = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
  if (!renderer_) {
    error_ = SDL_GetError();
    return;
  }
  for (const DrawSprite& s : list.sprites) {
    // Fills need no texture, and sprites that share a file share one.
    if (s.fill || textures_.count(s.png)) continue;
    SDL_Surface* surface = load_scaled(s.png, texture_scale);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    SDL_FreeSurface(surface);
    if (!texture) {
      error_ = "cannot load " + s.png + ": " + SDL_GetError();
      return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures_[s.png] = texture;
  }
}

SdlDrawing::~SdlDrawing() {
  // Textures go before the renderer, which would free them itself, and the surface after the
  // renderer that draws into it.
  for (auto& [file, texture] : textures_) SDL_DestroyTexture(texture);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(target_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double SdlDrawing::frame() {
  const double start = eng::thread_cpu_ms();
  SDL_SetRenderDrawColor(renderer_, list_.clear.r, list_.clear.g, list_.clear.b, list_.clear.a);
  SDL_RenderClear(renderer_);
  for (const DrawSprite& s : list_.sprites) {
    if (s.fill) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      // The sprite's alpha scales the fill's own: 200 at 0.5 becomes 100.
      SDL_SetRenderDrawColor(renderer_, s.fill->r, s.fill->g, s.fill->b,
                             Uint8(std::lround(s.fill->a * std::clamp(s.alpha, 0.0f, 1.0f))));
      const SDL_FRect rect{s.x - s.w / 2, s.y - s.h / 2, s.w, s.h};
      SDL_RenderFillRectF(renderer_, &rect);
      continue;
    }
    SDL_Texture* texture = textures_.at(s.png);
    // Clamped before the cast, since 1.2 would give 306 and wrap to 50 in a byte.
    SDL_SetTextureAlphaMod(texture, Uint8(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255)));
    // Whole pixels, as SDL_RenderCopyEx takes them.
    const SDL_Rect dst{int(std::lround(s.x - s.w / 2)), int(std::lround(s.y - s.h / 2)), int(std::lround(s.w)),
                       int(std::lround(s.h))};
    // A null centre turns the sprite about the middle of its rectangle, which is what x and y
    // describe.
    SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, s.rotation, nullptr,
                     s.flip_x ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
  // SDL may queue draw calls until the present, so the clock is read after it.
  SDL_RenderPresent(renderer_);
  return eng::thread_cpu_ms() - start;
}

}  // namespace bench
