#pragma once
// A frame's sprites as the engine drew them, in screen pixels, and the same list drawn straight with SDL.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "platform/platform.hpp"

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

// Draws the list `frames` times on SDL's software renderer with one SDL_RenderCopyEx per sprite (its rectangle in
// whole pixels), and gives this
// thread's CPU time of each frame in ms. Textures are the list's image files, pre-scaled once by `texture_scale`
// as the game's backend does, so that both draw the same pixels. SDL must not be in use by anything else.
std::vector<double> draw_with_sdl(const DrawList& list, float texture_scale, int frames, std::string& error);

}  // namespace bench
