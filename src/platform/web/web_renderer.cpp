#include "platform/web/web_renderer.hpp"

#include <emscripten.h>

#include <algorithm>

namespace plat::web {
namespace {

constexpr int kMaxQuads = 4096;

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
  for (int i = 0; i < kMaxQuads * 4; i += 4) {
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(i + k));
  }
  glGenBuffers(1, &index_buffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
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
  vertices_.clear();
  runs_.clear();
  // A new context starts with blending on (start() turns it on) and nothing cleared.
  blending_ = true;
  clear_pending_ = false;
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
}

void Renderer::image_arrived(GLuint texture) {
  if (opaque_when_there_.erase(texture)) opaque_.insert(texture);
}

void Renderer::quad(GLuint texture, const Quad& q, Rgba colour) {
  if (!texture) texture = white_;
  if (vertices_.size() >= kMaxQuads * 4) flush();
  const float a = std::clamp(q.alpha, 0.0f, 1.0f) * colour.a / 255.0f;
  const bool blend = a < 1.0f || (texture == white_ ? colour.a < 255 : !opaque_.count(texture));
  if (clear_pending_ && vertices_.empty()) {
    const float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    const bool upright = q.y[0] == q.y[1] && q.x[1] == q.x[2];
    if (!blend && upright && x0 <= 0 && y0 <= 0 && x1 >= float(screen_.w) && y1 >= float(screen_.h))
      clear_pending_ = false;
  }
  // A run of quads with one texture and blending is one draw; the frame's quads go to the GPU together at the flush.
  if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend != blend)
    runs_.push_back({texture, static_cast<int>(vertices_.size() / 4), 0, blend});
  ++runs_.back().count;
  auto c = [a](std::uint8_t v) { return static_cast<std::uint8_t>(v * a + 0.5f); };
  const std::uint8_t r = c(colour.r), g = c(colour.g), b = c(colour.b), al = static_cast<std::uint8_t>(a * 255 + 0.5f);
  static constexpr float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  for (int k = 0; k < 4; ++k) vertices_.push_back({q.x[k], q.y[k], u[k], v[k], r, g, b, al});
}

void Renderer::flush() {
  if (clear_pending_) {
    clear_pending_ = false;
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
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
  glDeleteTextures(1, &texture);
  free_names_.push_back(texture);
}

}  // namespace plat::web
