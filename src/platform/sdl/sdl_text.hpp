#pragma once
// Text drawing of the SDL backend: SDL_ttf renders each string once, in white; colour comes from texture
// modulation, so one cached texture serves every colour.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/platform.hpp"

namespace plat::sdl {

class Text {
 public:
  // Texts not drawn for this many frames leave the cache.
  static constexpr std::uint64_t kKeepFrames = 300;

  Text(SDL_Renderer* renderer, std::string font_file);
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text();

  // pixel_height is the font's em size in output pixels.
  void draw(const std::string& text, float centre_x, float centre_y, float pixel_height, Rgba colour);
  void end_frame();

 private:
  struct Rendered {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t last_frame = 0;
  };

  TTF_Font* font(int pixel_size);

  SDL_Renderer* renderer_;
  std::string font_file_;
  bool font_failed_ = false;
  std::map<int, TTF_Font*> fonts_;  // by pixel size
  std::unordered_map<std::string, Rendered> cache_;  // by size and text
  std::uint64_t frame_ = 0;
};

}  // namespace plat::sdl
