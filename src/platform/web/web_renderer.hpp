#pragma once
// WebGL 1 drawing for the browser backend: a frame's quads go to the GPU in one upload, with one draw per run of
// quads that share a texture and blending. An opaque image is drawn without blending (the GPU then never reads what
// is below), and a frame whose first quad is an opaque image over the whole canvas is not cleared first. That is the
// plain path, all of it with `set_draw_whole(true)`.
//
// On top of it, for the CPU rasterisers many browsers fall back to, the quads go through the cutting pass
// (quad_cut.hpp) at the flush: blended upright quads are drawn in pieces that leave out their clear cells and what
// later quads paint opaque, and a backdrop that copies its image pixel for pixel is drawn with nearest filtering
// (which then reads the same texels as linear) as the screen less those covers.
// Textures hold premultiplied alpha, so filtering never bleeds the colour of transparent texels.

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/platform.hpp"
#include "platform/web/quad_cut.hpp"

namespace plat::web {

class Renderer {
 public:
  bool start();
  // After the GPU context came back, with every texture name given a new, empty texture: the program, buffers and
  // targets again. Image textures are the page's to fill again.
  bool restore();
  // Begins a frame on the canvas of this size (device pixels).
  void begin(Size size, Rgba clear);
  // A quad of texture `texture` (0: white) tinted by `colour` (premultiplied by its alpha here).
  void quad(GLuint texture, const Quad& q, Rgba colour = {255, 255, 255, 255});
  void flush();
  // Offscreen pictures: a texture with a frame buffer; draws go into it, cleared to transparent.
  GLuint create_target(int w, int h);
  void begin_target(GLuint texture);
  void end_target();
  void release(GLuint texture);
  // An empty texture that a browser image fills later (1 transparent pixel until then).
  GLuint create_texture();
  // The texture's image has no transparent pixel: once its pixels are there (image_arrived), it needs no blending.
  void set_opaque(GLuint texture) { opaque_when_there_.insert(texture); }
  void image_arrived(GLuint texture);
  // The image's size in texels (a quad of exactly that size at whole pixels copies it pixel for pixel) and, for
  // one with alpha, what each cell of kCell x kCell texels is, counting every texel around it: kOpaqueCell,
  // kClearCell or anything else. A pixel that samples inside such a cell, linear filtering or not, is as opaque or
  // as clear. `kinds` holds cols x rows of them, by row, or null.
  void set_image(GLuint texture, int w, int h, const std::uint8_t* kinds);
  // On: every quad drawn whole, the backdrop too (to compare the pictures).
  void set_draw_whole(bool on) { draw_whole_ = on; }
  int draws() const { return draws_; }
  // Pixels of this frame's backdrop left undrawn under opaque quads.
  int hidden_pixels() const { return hidden_; }
  // Pixels of this frame's quads left undrawn where their images are clear or later quads paint opaque (about: the
  // pieces' areas).
  int skipped_pixels() const { return static_cast<int>(skipped_); }
  void reset_draws() { draws_ = 0; }

 private:
  void set_view(int w, int h, bool flip);
  bool copies_pixels(GLuint texture, const Quad& q) const;
  void add_covers(GLuint texture, const Quad& q, std::vector<Rect>& out) const;
  // A quad as asked for, drawn at the flush.
  struct Item {
    GLuint texture;
    Quad q;
    std::uint8_t r, g, b, a;
    bool blend, paints_opaque;
    bool pieced = false;  // drawn as fragments_[first, first + count)
    std::size_t first = 0, count = 0;
  };
  void emit_items();
  bool cut(Item& it);
  void draw_pending();
  void draw_backdrop();
  void push(GLuint texture, bool blend, const Quad& q, const float (&u)[4], const float (&v)[4], std::uint8_t r,
            std::uint8_t g, std::uint8_t b, std::uint8_t al);
  GLuint new_texture_name();
  std::vector<GLuint> free_names_;  // of textures released, given to the next ones
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  GLuint program_ = 0, buffer_ = 0, index_buffer_ = 0, white_ = 0;
  GLint view_ = -1;
  std::vector<Vertex> vertices_;
  struct Run {
    GLuint texture;
    int first, count;  // quads
    bool blend;
    bool nearest = false;
  };
  std::unordered_map<GLuint, Size> sizes_;
  std::unordered_map<GLuint, ImageCells> cells_;  // per texture with alpha worth cutting
  std::vector<Item> items_;
  std::vector<Fragment> fragments_;
  // The screen rectangles the quads after the one being cut paint opaque (after the cutting, all the batch's: what
  // the backdrop need not draw).
  std::vector<Rect> later_;
  QuadCutter cutter_;
  std::unordered_set<GLuint> nearest_;  // textures whose filtering is nearest now
  bool draw_whole_ = false;
  // The frame's backdrop, kept back until the flush, and the pieces of the screen left to draw of it (kept while the
  // covers, pieces_covers_, stay the same).
  bool backdrop_pending_ = false;
  GLuint backdrop_texture_ = 0;
  Quad backdrop_;
  std::vector<Rect> pieces_covers_, pieces_;
  int hidden_ = 0;
  float skipped_ = 0;
  std::unordered_set<GLuint> opaque_when_there_, opaque_;
  bool blending_ = true;
  bool clear_pending_ = false;
  Rgba clear_{};
  std::vector<Run> runs_;
  Size screen_;
  struct Target {
    GLuint texture, framebuffer;
    int w, h;
  };
  std::vector<Target> targets_;
  int draws_ = 0;
};

}  // namespace plat::web
