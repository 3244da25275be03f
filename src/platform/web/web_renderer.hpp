#pragma once
// WebGL 1 drawing for the browser backend: a frame's quads go to the GPU in one upload, with one draw per run of
// quads that share a texture and blending. An opaque image drawn whole is drawn without blending (the GPU then
// never reads what is below), and a frame whose first quad is an opaque image over the whole canvas is not
// cleared first.
// Textures hold premultiplied alpha, so filtering never bleeds the colour of transparent texels.

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/platform.hpp"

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
  int draws() const { return draws_; }
  void reset_draws() { draws_ = 0; }

 private:
  void set_view(int w, int h, bool flip);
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
  };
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
