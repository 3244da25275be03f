/*
 * Draws centred text from a cache of textures, one for each pixel size and string. draw renders a
 * string when it is not cached, stamps it with the current frame number and copies it to the
 * renderer. end_frame advances that number and destroys textures left undrawn too long, while
 * fonts stay open until the destructor.
 */
#include "platform/sdl/sdl_text.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

namespace plat::sdl {

Text::Text(SDL_Renderer* renderer, std::string font_file) : renderer_(renderer), font_file_(std::move(font_file)) {}

// Needs the renderer and SDL_ttf still alive; SdlPlatform declares text_ after session_ and
// video_, so it goes first.
Text::~Text() {
  for (auto& [key, r] : cache_) SDL_DestroyTexture(r.texture);
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* Text::font(int pixel_size) {
  if (auto found = fonts_.find(pixel_size); found != fonts_.end()) return found->second;
  // After one failure no new size is tried, but sizes already open still work.
  if (font_failed_) return nullptr;
  // SDL_ttf's point sizes are at 72 dpi, so a point is a pixel.
  TTF_Font* f = TTF_OpenFont(font_file_.c_str(), pixel_size);
  if (!f) {
    // Said once: a missing font would otherwise fill the log every frame.
    std::fprintf(stderr, "platform_sdl: no text, cannot open %s: %s\n", font_file_.c_str(), TTF_GetError());
    font_failed_ = true;
    return nullptr;
  }
  fonts_.emplace(pixel_size, f);
  return f;
}

void Text::draw(const std::string& text, float centre_x, float centre_y, float pixel_height, Rgba colour) {
  const int size = int(std::lround(pixel_height));
  if (text.empty() || size <= 0 || colour.a == 0) return;
  // Size 24 and "Hi" give "24\nHi". Colour is left out because it is applied at each draw.
  const std::string key = std::to_string(size) + '\n' + text;
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    TTF_Font* f = font(size);
    if (!f) return;
    // White lets the colour modulation below produce the exact text colour from one texture.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return;
    Rendered r;
    r.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    r.width = surface->w;
    r.height = surface->h;
    SDL_FreeSurface(surface);
    if (!r.texture) return;
    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
    found = cache_.emplace(key, r).first;
  }
  Rendered& r = found->second;
  r.last_frame = frame_;
  SDL_SetTextureColorMod(r.texture, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(r.texture, colour.a);
  const SDL_FRect target{centre_x - float(r.width) / 2, centre_y - float(r.height) / 2, float(r.width),
                         float(r.height)};
  SDL_RenderCopyF(renderer_, r.texture, nullptr, &target);
}

void Text::end_frame() {
  ++frame_;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // frame_ has already advanced, so a string drawn in the frame just ended has a difference of
    // 1.
    if (frame_ - it->second.last_frame > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace plat::sdl
