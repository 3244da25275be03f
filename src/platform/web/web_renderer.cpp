#include "platform/web/web_renderer.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace plat::web {
namespace {

constexpr int kMaxQuads = 4096;
// The backdrop's pieces come before a batch of up to kMaxQuads quads; more pieces than that and it is drawn whole.
constexpr int kMaxPieces = kMaxQuads;

const char* kVertexShader = R"(
attribute vec2 pos;
attribute vec2 uv;
attribute vec4 tint;
uniform vec4 view;
varying vec2 v_uv;
varying vec4 v_tint;
void main() {
  gl_Position = vec4(pos.x * view.x - 1.0, pos.y * view.y + view.z, 0.0, 1.0);
  v_uv = uv;
  v_tint = tint;
})";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D image;
varying vec2 v_uv;
varying vec4 v_tint;
void main() { gl_FragColor = texture2D(image, v_uv) * v_tint; })";

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// A texture object under a name given back earlier: the runtime's table of names only grows, by one a name.
EM_JS(void, js_texture_at, (unsigned name), {
  const t = GLctx.createTexture();
  t.name = name;
  GL.textures[name] = t;
});

void set_texture_params() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

bool Renderer::start() {
  program_ = glCreateProgram();
  glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
  glBindAttribLocation(program_, 0, "pos");
  glBindAttribLocation(program_, 1, "uv");
  glBindAttribLocation(program_, 2, "tint");
  glLinkProgram(program_);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(program_);
  view_ = glGetUniformLocation(program_, "view");
  glUniform1i(glGetUniformLocation(program_, "image"), 0);

  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, kMaxQuads * 4 * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < (kMaxQuads + kMaxPieces) * 4; i += 4) {
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(i + k));
  }
  glGenBuffers(1, &index_buffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));

  const std::uint8_t white[4] = {255, 255, 255, 255};
  if (!white_) glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  set_texture_params();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  vertices_.reserve(kMaxQuads * 4);
  return true;
}

bool Renderer::restore() {
  items_.clear();
  vertices_.clear();
  runs_.clear();
  // A new context starts with blending on (start() turns it on) and nothing cleared.
  blending_ = true;
  clear_pending_ = false;
  backdrop_pending_ = false;
  later_.clear();
  // The new textures filter linearly, and an image's size and cells count again only once its pixels are back.
  nearest_.clear();
  sizes_.clear();
  cells_.clear();
  if (!start()) return false;
  // The targets keep their texture names (the page gave each name a new texture); their storage and frame buffers
  // are made again, and the engine paints them again.
  for (Target& t : targets_) {
    glBindTexture(GL_TEXTURE_2D, t.texture);
    set_texture_params();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void Renderer::set_view(int w, int h, bool flip) {
  glViewport(0, 0, w, h);
  // Screen pixels, y down, to clip space; a target's rows go bottom up so its texture reads top first.
  const float sy = 2.0f / float(h);
  if (flip) glUniform4f(view_, 2.0f / float(w), sy, -1.0f, 0);
  else glUniform4f(view_, 2.0f / float(w), -sy, 1.0f, 0);
}

void Renderer::begin(Size size, Rgba clear) {
  screen_ = size;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  set_view(size.w, size.h, false);
  // Cleared at the flush, unless the first quad covers the canvas with an opaque image.
  clear_ = clear;
  clear_pending_ = true;
  hidden_ = 0;
  skipped_ = 0;
}

void Renderer::image_arrived(GLuint texture) {
  if (opaque_when_there_.erase(texture)) opaque_.insert(texture);
}

void Renderer::quad(GLuint texture, const Quad& q, Rgba colour) {
  if (!texture) texture = white_;
  const float a = std::clamp(q.alpha, 0.0f, 1.0f) * colour.a / 255.0f;
  const bool blend = a < 1.0f || (texture == white_ ? colour.a < 255 : !opaque_.count(texture));
  if (clear_pending_ && items_.empty() && vertices_.empty()) {
    const float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    if (!blend && upright(q) && x0 <= 0 && y0 <= 0 && x1 >= float(screen_.w) && y1 >= float(screen_.h)) {
      clear_pending_ = false;
      if (!draw_whole_ && copies_pixels(texture, q)) {
        backdrop_pending_ = true;
        backdrop_texture_ = texture;
        backdrop_ = q;
        return;
      }
    }
  }
  // A quad the tint leaves opaque paints its opaque pixels whatever is below.
  const bool paints_opaque = a == 1.0f && colour.a == 255 && upright(q);
  auto c = [a](std::uint8_t v) { return static_cast<std::uint8_t>(v * a + 0.5f); };
  items_.push_back({texture, q, c(colour.r), c(colour.g), c(colour.b), static_cast<std::uint8_t>(a * 255 + 0.5f), blend,
                    paints_opaque});
  if (items_.size() >= kMaxQuads) flush();
}

// Back to front, what the later quads paint opaque is gathered, and each blended upright quad is cut into the pieces
// of it that are neither clear nor under such paint; then the quads go out in their order. What all of them paint
// opaque is what a pending backdrop need not draw.
void Renderer::emit_items() {
  later_.clear();
  fragments_.clear();
  for (std::size_t i = items_.size(); i-- > 0;) {
    Item& it = items_[i];
    it.pieced = it.blend && !draw_whole_ && cut(it);
    if (it.paints_opaque) add_covers(it.texture, it.q, later_);
  }
  static constexpr float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (const Item& it : items_) {
    if (!it.pieced) {
      push(it.texture, it.blend, it.q, u, v, it.r, it.g, it.b, it.a);
      continue;
    }
    for (std::size_t k = it.first; k < it.first + it.count; ++k) {
      const Fragment& f = fragments_[k];
      push(it.texture, true, Quad{{f.x0, f.x1, f.x1, f.x0}, {f.y0, f.y0, f.y1, f.y1}, it.q.alpha},
           {f.u0, f.u1, f.u1, f.u0}, {f.v0, f.v0, f.v1, f.v1}, it.r, it.g, it.b, it.a);
    }
  }
  items_.clear();
}

void Renderer::push(GLuint texture, bool blend, const Quad& q, const float (&u)[4], const float (&v)[4],
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t al) {
  if (vertices_.size() >= kMaxQuads * 4) draw_pending();
  // A run of quads with one texture and blending is one draw; the frame's quads go to the GPU together at the flush.
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend)
    runs_.push_back({texture, static_cast<int>(vertices_.size() / 4), 0, blend});
  ++runs_.back().count;
  for (int k = 0; k < 4; ++k) vertices_.push_back({q.x[k], q.y[k], u[k], v[k], r, g, b, al});
}

// Clear pixels leave what is below as it was (premultiplied: nothing added, nothing taken), and a pixel that a later
// quad paints opaque shows nothing of what was below it, so the pieces give the picture the whole quad gives. (Opaque
// cells drawn without blending as pieces of their own cost a CPU rasteriser more in triangles and draws than the
// blending they save.)
bool Renderer::cut(Item& it) {
  auto size = sizes_.find(it.texture);
  if (size == sizes_.end()) return false;
  auto cells = cells_.find(it.texture);
  it.first = fragments_.size();
  if (!cutter_.cut(it.q, size->second, cells == cells_.end() ? nullptr : &cells->second, later_, fragments_))
    return false;
  it.count = fragments_.size() - it.first;
  const Quad& q = it.q;
  skipped_ += std::abs(q.x[1] - q.x[0]) * std::abs(q.y[3] - q.y[0]);
  for (std::size_t k = it.first; k < fragments_.size(); ++k) {
    const Fragment& f = fragments_[k];
    skipped_ -= (f.x1 - f.x0) * (f.y1 - f.y0);
  }
  return true;
}

bool Renderer::copies_pixels(GLuint texture, const Quad& q) const {
  auto size = sizes_.find(texture);
  if (size == sizes_.end() || !upright(q)) return false;
  return q.x[1] - q.x[0] == float(size->second.w) && q.y[3] - q.y[0] == float(size->second.h) &&
         std::floor(q.x[0]) == q.x[0] && std::floor(q.y[0]) == q.y[0];
}

void Renderer::set_image(GLuint texture, int w, int h, const std::uint8_t* kinds) {
  sizes_[texture] = {w, h};
  cells_.erase(texture);
  if (!kinds) return;
  if (auto cells = image_cells(w, h, kinds)) cells_[texture] = std::move(*cells);
}

void Renderer::add_covers(GLuint texture, const Quad& q, std::vector<Rect>& out) const {
  static constexpr Rect kWhole[] = {{0, 0, 1, 1}};
  if (texture == white_ || opaque_.count(texture)) {
    plat::web::add_covers(q, {1, 1}, kWhole, screen_, out);
    return;
  }
  auto cells = cells_.find(texture);
  auto size = sizes_.find(texture);
  if (cells != cells_.end() && size != sizes_.end())
    plat::web::add_covers(q, size->second, cells->second.opaque_texels, screen_, out);
}

void Renderer::flush() {
  emit_items();
  draw_pending();
}

// The backdrop's pieces go first, each at the texels it would show there whole.
void Renderer::draw_backdrop() {
  backdrop_pending_ = false;
  // The pieces stay while the covers do, as on a still screen.
  if (later_ != pieces_covers_ || pieces_.empty()) {
    pieces_covers_ = later_;
    pieces_ = screen_less(later_, screen_);
  }
  std::vector<Vertex> front;
  const Quad& b = backdrop_;
  const float w = b.x[1] - b.x[0], h = b.y[3] - b.y[0];
  auto piece = [&](float x0, float y0, float x1, float y1) {
    const float u0 = (x0 - b.x[0]) / w, u1 = (x1 - b.x[0]) / w, v0 = (y0 - b.y[0]) / h, v1 = (y1 - b.y[0]) / h;
    for (const Vertex& v : {Vertex{x0, y0, u0, v0, 255, 255, 255, 255}, Vertex{x1, y0, u1, v0, 255, 255, 255, 255},
                            Vertex{x1, y1, u1, v1, 255, 255, 255, 255}, Vertex{x0, y1, u0, v1, 255, 255, 255, 255}})
      front.push_back(v);
  };
  if (pieces_.size() <= static_cast<std::size_t>(kMaxPieces)) {
    hidden_ = screen_.w * screen_.h;
    for (const Rect& r : pieces_) {
      piece(float(r.x0), float(r.y0), float(r.x1), float(r.y1));
      hidden_ -= (r.x1 - r.x0) * (r.y1 - r.y0);
    }
  } else {
    piece(b.x[0], b.y[0], b.x[1], b.y[1]);
  }
  const int n = static_cast<int>(front.size() / 4);
  for (Run& run : runs_) run.first += n;
  if (n) runs_.insert(runs_.begin(), Run{backdrop_texture_, 0, n, false, true});
  vertices_.insert(vertices_.begin(), front.begin(), front.end());
}

void Renderer::draw_pending() {
  if (clear_pending_) {
    clear_pending_ = false;
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (backdrop_pending_) draw_backdrop();
  if (vertices_.empty()) return;
  // A fresh store each time: writing into one the previous draws still read would make the driver wait for them.
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  for (const Run& run : runs_) {
    if (run.blend != blending_) {
      if (run.blend) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
      blending_ = run.blend;
    }
    glBindTexture(GL_TEXTURE_2D, run.texture);
    if (run.nearest != (nearest_.count(run.texture) > 0)) {
      const GLint filter = run.nearest ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      if (run.nearest) nearest_.insert(run.texture);
      else nearest_.erase(run.texture);
    }
    glDrawElements(GL_TRIANGLES, run.count * 6, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(run.first) * 6 * sizeof(std::uint16_t)));
    ++draws_;
  }
  vertices_.clear();
  runs_.clear();
}

GLuint Renderer::new_texture_name() {
  GLuint t = 0;
  if (!free_names_.empty()) {
    t = free_names_.back();
    free_names_.pop_back();
    js_texture_at(t);
  } else {
    glGenTextures(1, &t);
  }
  return t;
}

GLuint Renderer::create_texture() {
  const GLuint t = new_texture_name();
  glBindTexture(GL_TEXTURE_2D, t);
  set_texture_params();
  const std::uint8_t clear[4] = {0, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
  return t;
}

GLuint Renderer::create_target(int w, int h) {
  flush();
  Target t{new_texture_name(), 0, w, h};
  glBindTexture(GL_TEXTURE_2D, t.texture);
  set_texture_params();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    glDeleteFramebuffers(1, &t.framebuffer);
    glDeleteTextures(1, &t.texture);
    free_names_.push_back(t.texture);
    return 0;
  }
  targets_.push_back(t);
  return t.texture;
}

void Renderer::begin_target(GLuint texture) {
  flush();
  auto found = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.texture == texture; });
  if (found == targets_.end()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, found->framebuffer);
  set_view(found->w, found->h, true);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::end_target() {
  flush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  set_view(screen_.w, screen_.h, false);
}

void Renderer::release(GLuint texture) {
  if (!texture || texture == white_) return;
  flush();
  auto found = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.texture == texture; });
  if (found != targets_.end()) {
    glDeleteFramebuffers(1, &found->framebuffer);
    targets_.erase(found);
  }
  opaque_.erase(texture);
  opaque_when_there_.erase(texture);
  sizes_.erase(texture);
  cells_.erase(texture);
  nearest_.erase(texture);
  glDeleteTextures(1, &texture);
  free_names_.push_back(texture);
}

}  // namespace plat::web
