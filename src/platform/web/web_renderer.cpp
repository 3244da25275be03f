#include "platform/web/web_renderer.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace plat::web {
namespace {

constexpr int kMaxQuads = 4096;
// The backdrop's pieces come before a batch of up to kMaxQuads quads; more pieces than that and it is drawn whole.
constexpr int kMaxPieces = kMaxQuads;
// An image with alpha in more pieces than this is drawn whole.
constexpr std::size_t kMaxPiecesPerImage = 256;

// Upright: a rectangle in screen axes (mirrored or not), as every quad but a turning one.
bool upright(const Quad& q) {
  return q.y[0] == q.y[1] && q.y[2] == q.y[3] && q.x[0] == q.x[3] && q.x[1] == q.x[2];
}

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
// blending they save.) The cells' edges go to whole pixels: a pixel centre then lies inside its cell's true edges,
// and the rasteriser, which puts a corner on its grid of 1/16 pixel, moves no such edge; each edge's texture
// coordinate is the one the whole quad, from its corners on that grid, gives there. Neighbours share an edge's
// numbers, so every pixel is drawn by one piece. The covers' edges are whole pixels too, and the pixels they hold
// are those whose centres lie inside them. An upright image without cells is one piece.
bool Renderer::cut(Item& it) {
  const Quad& q = it.q;
  if (!upright(q)) return false;
  auto size = sizes_.find(it.texture);
  if (size == sizes_.end()) return false;
  auto cells = cells_.find(it.texture);
  const bool in_cells = cells != cells_.end() && !cells->second.drawn.empty();
  auto snap = [](float x) { return std::round(x * 16.0f) / 16.0f; };
  const float sx0 = snap(q.x[0]), sx1 = snap(q.x[1]), sy0 = snap(q.y[0]), sy1 = snap(q.y[3]);
  auto u_at = [&](float x) { return sx1 == sx0 ? 0.0f : (x - sx0) / (sx1 - sx0); };
  auto v_at = [&](float y) { return sy1 == sy0 ? 0.0f : (y - sy0) / (sy1 - sy0); };
  auto edges = [](float from, float to, int texels, const auto& uv_at, std::vector<float>& at, std::vector<float>& uv) {
    const int n = (texels + kCell - 1) / kCell;
    const float lo = std::min(from, to), hi = std::max(from, to);
    at.assign(std::size_t(n) + 1, from);
    uv.assign(std::size_t(n) + 1, 0.0f);
    for (int k = 1; k < n; ++k) {
      at[std::size_t(k)] = std::clamp(std::round(from + (to - from) * (float(k * kCell) / float(texels))), lo, hi);
      uv[std::size_t(k)] = uv_at(at[std::size_t(k)]);
    }
    at[std::size_t(n)] = to;
    uv[std::size_t(n)] = 1.0f;
  };
  // The later covers that reach this quad.
  const float qx0 = std::min(q.x[0], q.x[1]), qx1 = std::max(q.x[0], q.x[1]);
  const float qy0 = std::min(q.y[0], q.y[3]), qy1 = std::max(q.y[0], q.y[3]);
  near_.clear();
  for (const Rect& c : later_)
    if (float(c.x0) < qx1 && float(c.x1) > qx0 && float(c.y0) < qy1 && float(c.y1) > qy0) near_.push_back(c);
  if (!in_cells && near_.empty()) return false;

  it.first = fragments_.size();
  skipped_ += (qx1 - qx0) * (qy1 - qy0);
  auto add = [&](Fragment f) {
    // Left to right and top to bottom, each edge with its texture coordinate.
    if (f.x0 > f.x1) std::swap(f.x0, f.x1), std::swap(f.u0, f.u1);
    if (f.y0 > f.y1) std::swap(f.y0, f.y1), std::swap(f.v0, f.v1);
    const std::size_t from = fragments_.size();
    fragments_.push_back(f);
    // Each cover takes its pixels out of what is left; one that takes little is left alone, and so is a piece once
    // it is in many.
    constexpr float kLeastCut = 256;
    constexpr std::size_t kMostFragments = 32;
    for (const Rect& c : near_) {
      for (std::size_t k = from; k < fragments_.size() && fragments_.size() - from < kMostFragments;) {
        const Fragment g = fragments_[k];
        const float x0 = std::max(g.x0, float(c.x0)), x1 = std::min(g.x1, float(c.x1));
        const float y0 = std::max(g.y0, float(c.y0)), y1 = std::min(g.y1, float(c.y1));
        if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) < kLeastCut) {
          ++k;
          continue;
        }
        const float u0 = x0 == g.x0 ? g.u0 : u_at(x0), u1 = x1 == g.x1 ? g.u1 : u_at(x1);
        const float v0 = y0 == g.y0 ? g.v0 : v_at(y0), v1 = y1 == g.y1 ? g.v1 : v_at(y1);
        fragments_.erase(fragments_.begin() + std::ptrdiff_t(k));
        if (g.y0 < y0) fragments_.push_back({g.x0, g.y0, g.x1, y0, g.u0, g.v0, g.u1, v0});
        if (y1 < g.y1) fragments_.push_back({g.x0, y1, g.x1, g.y1, g.u0, v1, g.u1, g.v1});
        if (g.x0 < x0) fragments_.push_back({g.x0, y0, x0, y1, g.u0, v0, u0, v1});
        if (x1 < g.x1) fragments_.push_back({x1, y0, g.x1, y1, u1, v0, g.u1, v1});
      }
    }
  };
  if (in_cells) {
    edges(q.x[0], q.x[1], size->second.w, u_at, edge_x_, edge_u_);
    edges(q.y[0], q.y[3], size->second.h, v_at, edge_y_, edge_v_);
    for (const Rect& c : cells->second.drawn)
      add({edge_x_[c.x0], edge_y_[c.y0], edge_x_[c.x1], edge_y_[c.y1], edge_u_[c.x0], edge_v_[c.y0], edge_u_[c.x1],
           edge_v_[c.y1]});
  } else {
    add({q.x[0], q.y[0], q.x[1], q.y[3], 0, 0, 1, 1});
  }
  it.count = fragments_.size() - it.first;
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

// The cells `take` takes as rectangles of cells: runs in each row, a run growing downwards while the next row has
// the same one.
std::vector<Renderer::Rect> Renderer::merge_cells(const std::uint8_t* kinds, int w, int h, bool (*take)(std::uint8_t)) {
  const int cols = (w + kCell - 1) / kCell, rows = (h + kCell - 1) / kCell;
  std::vector<Rect> done, open, next;
  for (int r = 0; r <= rows; ++r) {
    next.clear();
    for (int c = 0; r < rows && c < cols;) {
      if (!take(kinds[r * cols + c])) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < cols && take(kinds[r * cols + end])) ++end;
      auto same = std::find_if(open.begin(), open.end(), [&](const Rect& o) { return o.x0 == c && o.x1 == end; });
      if (same != open.end()) {
        next.push_back(*same);
        open.erase(same);
      } else {
        next.push_back({c, r, end, r});
      }
      c = end;
    }
    for (Rect& o : open) done.push_back({o.x0, o.y0, o.x1, r});
    std::swap(open, next);
  }
  return done;
}

void Renderer::set_image(GLuint texture, int w, int h, const std::uint8_t* kinds) {
  sizes_[texture] = {w, h};
  cells_.erase(texture);
  if (!kinds) return;
  Cells cells{merge_cells(kinds, w, h, [](std::uint8_t k) { return k == kOpaque; }),
              merge_cells(kinds, w, h, [](std::uint8_t k) { return k != kClear; })};
  // Pieces cost a little each: an image that would come in very many is drawn whole.
  const std::size_t pieces = cells.drawn.size();
  const std::size_t cell_count = std::size_t((w + kCell - 1) / kCell) * std::size_t((h + kCell - 1) / kCell);
  const bool any_clear = std::find(kinds, kinds + cell_count, kClear) != kinds + cell_count;
  if (pieces > kMaxPiecesPerImage || (cells.opaque.empty() && !any_clear)) return;
  // Nothing clear, nothing to leave out: drawn whole, its opaque cells still covering.
  if (!any_clear) cells.drawn.clear();
  cells_[texture] = std::move(cells);
}

void Renderer::add_covers(GLuint texture, const Quad& q, std::vector<Rect>& out) {
  static const std::vector<Rect> kWhole = {{0, 0, 1, 1}};
  const std::vector<Rect>* rects = nullptr;
  float tw = 1, th = 1;
  if (texture == white_ || opaque_.count(texture)) {
    rects = &kWhole;
  } else if (auto cells = cells_.find(texture); cells != cells_.end()) {
    auto size = sizes_.find(texture);
    if (size == sizes_.end()) return;
    rects = &cells->second.opaque;
    tw = float(size->second.w);
    th = float(size->second.h);
  } else {
    return;
  }
  // The pixels whose centres lie inside a rectangle by a margin: the rasteriser's rounding never moves them out,
  // nor their samples out of the cell's texels and the one around them.
  auto inner = [](float a, float b, int limit, int& lo, int& hi) {
    constexpr float kMargin = 0.01f;
    lo = std::max(0, int(std::floor(std::min(a, b) - 0.5f + kMargin)) + 1);
    hi = std::min(limit, int(std::ceil(std::max(a, b) - 0.5f - kMargin)));
    return lo < hi;
  };
  const bool cells_in_texels = rects != &kWhole;
  for (Rect t : *rects) {
    if (cells_in_texels) t = {t.x0 * kCell, t.y0 * kCell, std::min(t.x1 * kCell, int(tw)), std::min(t.y1 * kCell, int(th))};
    Rect s;
    if (inner(q.x[0] + (q.x[1] - q.x[0]) * (float(t.x0) / tw), q.x[0] + (q.x[1] - q.x[0]) * (float(t.x1) / tw),
              screen_.w, s.x0, s.x1) &&
        inner(q.y[0] + (q.y[3] - q.y[0]) * (float(t.y0) / th), q.y[0] + (q.y[3] - q.y[0]) * (float(t.y1) / th),
              screen_.h, s.y0, s.y1))
      out.push_back(s);
  }
}

// The screen less the covers, as rectangles: in each band between the covers' top and bottom edges, the gaps
// between the covers that span it; a band with the same gaps as the one above extends that one's pieces.
void Renderer::backdrop_pieces() {
  if (later_ == pieces_covers_ && !pieces_.empty()) return;
  pieces_covers_ = later_;
  pieces_.clear();
  std::vector<int> ys = {0, screen_.h};
  for (const Rect& c : later_) {
    ys.push_back(c.y0);
    ys.push_back(c.y1);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<std::pair<int, int>> spans, gaps;
  std::size_t band_first = 0;  // the previous band's pieces
  std::vector<std::pair<int, int>> last_gaps;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i], y1 = ys[i + 1];
    spans.clear();
    for (const Rect& c : later_) {
      if (c.y0 <= y0 && c.y1 >= y1) spans.push_back({c.x0, c.x1});
    }
    std::sort(spans.begin(), spans.end());
    gaps.clear();
    int x = 0;
    for (const auto& [a, b] : spans) {
      if (a > x) gaps.push_back({x, a});
      x = std::max(x, b);
    }
    if (x < screen_.w) gaps.push_back({x, screen_.w});
    if (i > 0 && gaps == last_gaps) {
      for (std::size_t k = band_first; k < pieces_.size(); ++k) pieces_[k].y1 = y1;
      continue;
    }
    band_first = pieces_.size();
    for (const auto& [a, b] : gaps) pieces_.push_back({a, y0, b, y1});
    last_gaps = gaps;
  }
}

void Renderer::flush() {
  emit_items();
  draw_pending();
}

void Renderer::draw_pending() {
  if (clear_pending_) {
    clear_pending_ = false;
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (backdrop_pending_) {
    // The backdrop's pieces first, each at the texels it would show there whole.
    backdrop_pending_ = false;
    backdrop_pieces();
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
