#pragma once
// A frame's sprites as the engine drew them, in screen pixels, and the same list drawn straight with SDL.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "platform/platform.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace bench {

struct DrawSprite {
  std::string png;          // the texture's image file
  float x = 0, y = 0;       // centre, screen pixels
  float w = 0, h = 0;       // drawn size, pixels
  float rotation = 0;       // degrees, clockwise on the screen
  int z = 0;                // draw order
  bool flip_x = false;      // mirrored
  float alpha = 1;
  std::optional<plat::Rgba> fill;  // a flat colour, drawn as a rectangle
};

struct DrawList {
  int width = 0, height = 0;
  plat::Rgba clear;
  std::vector<DrawSprite> sprites;
};

// The sprites of the engine's last frame, as the player sees them (a flattened group as its parts).
DrawList make_draw_list(eng::Engine& engine);
nlohmann::ordered_json to_json(const DrawList& list);

// The list drawn straight on SDL's software renderer as fast as plain SDL2 draws it: into a surface of the window's
// own format, one copy per sprite (its rectangle in whole pixels), each texture its image file in the file's own
// format, scaled once to the size it is drawn at, so that SDL copies or blends it 1:1 (and turns it where it is
// turned). It may live beside the game's own use of SDL, so that the two can be timed frame about frame on the same
// machine state.
class SdlDrawing {
 public:
  explicit SdlDrawing(const DrawList& list);
  ~SdlDrawing();
  SdlDrawing(const SdlDrawing&) = delete;
  SdlDrawing& operator=(const SdlDrawing&) = delete;

  const std::string& error() const { return error_; }  // empty when it can draw
  // One frame; this thread's CPU time of it in ms.
  double frame();

 private:
  const DrawList& list_;
  std::string error_;
  bool video_ = false;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<std::string, SDL_Texture*> textures_;  // by file and drawn size
  std::vector<SDL_Texture*> drawn_;              // each sprite's
};

}  // namespace bench
