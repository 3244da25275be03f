#include "platform/sdl/sdl_video.hpp"


#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "platform/png_codec.hpp"

#if defined(__unix__) && !defined(__ANDROID__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#define PLATFORM_SDL_PROBE_APART 1
#endif

namespace plat::sdl {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::uint8_t unit_to_byte(float value) {
  return std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// GL_RENDERER of the default OpenGL context, read through a hidden window so that the real window never holds
// a GL context when the software renderer ends up drawing to it. Empty (and `error` set) when there is no GL.
std::string probe_gl_renderer(std::string& error) {
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) {
    error = SDL_GetError();
    return {};
  }
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get_string ? get_string(kGlRenderer) : nullptr;
    if (text) name = reinterpret_cast<const char*>(text);
    else error = "glGetString(GL_RENDERER) gave nothing";
    SDL_GL_DeleteContext(context);
  } else {
    error = SDL_GetError();
  }
  SDL_DestroyWindow(probe);
  return name;
}

}  // namespace

std::optional<GlProbe> probe_gl_apart() {
#ifdef PLATFORM_SDL_PROBE_APART
  // A child of a process where SDL runs would share its display connection.
  if (SDL_WasInit(0) != 0) return std::nullopt;
  int answer_pipe[2];
  if (pipe(answer_pipe) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(answer_pipe[0]);
    close(answer_pipe[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(answer_pipe[0]);
    std::string error, name;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) name = probe_gl_renderer(error);
    else error = SDL_GetError();
    const std::string answer = name.empty() ? "!" + error : name;
    if (write(answer_pipe[1], answer.data(), answer.size()) < 0) _exit(1);
    // Nothing of the child's is torn down: the X server and the kernel drop its window, context and threads.
    _exit(0);
  }
  close(answer_pipe[1]);
  std::string answer;
  // A driver that hangs must not keep the game from starting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{answer_pipe[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0) break;
    char buffer[256];
    const ssize_t n = read(answer_pipe[0], buffer, sizeof buffer);
    if (n > 0) answer.append(buffer, std::size_t(n));
    else if (n == 0 || errno != EINTR) ended = true;
  }
  close(answer_pipe[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return GlProbe{{}, "the OpenGL probe did not answer", false};
  if (answer.empty()) return GlProbe{{}, "the OpenGL probe failed", false};
  if (answer[0] == '!') return GlProbe{{}, answer.substr(1)};
  return GlProbe{answer, {}};
#else
  return std::nullopt;
#endif
}

namespace {

constexpr const char* kProbeFile = "gl-probe.txt";

void add_file(std::ostringstream& key, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return;
  key << path << '=' << st.st_ino << ',' << st.st_size << ',' << st.st_mtime << ';';
}

std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::string gl_driver_key() {
  std::ostringstream key;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_VIDEO_X11_FORCE_EGL",
                           "SDL_OPENGL_LIBRARY", "LIBGL_ALWAYS_SOFTWARE", "LIBGL_DRIVERS_PATH", "GALLIUM_DRIVER",
                           "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME",
                           "__EGL_VENDOR_LIBRARY_FILENAMES", "LD_LIBRARY_PATH", "LD_PRELOAD"}) {
    const char* value = std::getenv(name);
    key << name << '=' << (value ? value : "") << ';';
  }
  // A new X server (another one on the same number, Xvfb after a desktop) makes its socket anew.
  if (const char* display = std::getenv("DISPLAY"); display && display[0] == ':') {
    add_file(key, "/tmp/.X11-unix/X" + std::string(display + 1).substr(0, std::string(display + 1).find('.')));
  }
  // An updated or another GL library replaces these files.
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
    for (const char* name : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLX_nvidia.so.0", "libEGL.so.1",
                             "libEGL_mesa.so.0", "dri"}) {
      add_file(key, std::string(dir) + "/" + name);
    }
  }
  // The GPUs and their kernel drivers.
  std::error_code ec;
  for (const auto& card : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
    const std::string name = card.path().filename().string();
    if (name.rfind("card", 0) != 0 || name.find('-') != std::string::npos) continue;
    const auto driver = std::filesystem::read_symlink(card.path() / "device/driver", ec);
    key << name << '=' << driver.filename().string() << ',' << first_line((card.path() / "device/vendor").string())
        << ',' << first_line((card.path() / "device/device").string()) << ';';
  }
  key << "nvidia=" << first_line("/proc/driver/nvidia/version") << ';';
  std::string text = key.str();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::optional<GlProbe> remembered_gl_probe(const std::string& folder, const std::string& key) {
  if (folder.empty()) return std::nullopt;
  std::ifstream in(std::filesystem::path(folder) / kProbeFile);
  std::string kept_key, renderer, error;
  if (!std::getline(in, kept_key) || !std::getline(in, renderer) || !std::getline(in, error)) return std::nullopt;
  if (kept_key != key || (renderer.empty() == error.empty())) return std::nullopt;
  return GlProbe{renderer, error, true, true};
}

void remember_gl_probe(const std::string& folder, const std::string& key, const GlProbe& probe) {
  if (folder.empty() || !probe.lasting || probe.renderer.empty() == probe.error.empty()) return;
  auto one_line = [](std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  };
  // Written whole and then renamed, so that a game starting meanwhile reads the old answer or the new one.
  const std::filesystem::path file = std::filesystem::path(folder) / kProbeFile;
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << key << '\n' << one_line(probe.renderer) << '\n' << one_line(probe.error) << '\n';
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(part, file, ec);
}

bool is_software_rasteriser(std::string_view gl_renderer) {
  const std::string name = lower(gl_renderer);
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(cpu) != std::string::npos) return true;
  }
  return false;
}

Video::~Video() {
  for (Scratch* s : {&scratch_argb_, &scratch_opaque_})
    if (s->texture) SDL_DestroyTexture(s->texture);
  for (Texture& t : textures_) {
    SDL_DestroyTexture(t.texture);
    if (t.fit) SDL_DestroyTexture(t.fit);
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

bool Video::open(const SdlOptions& options, const std::optional<GlProbe>& probe, std::string& error) {
  RendererChoice choice = options.renderer;
  std::string why = choice == RendererChoice::automatic ? "" : "asked for";
  if (choice == RendererChoice::automatic) {
    GlProbe gl = probe ? *probe : GlProbe{};
    if (!probe) gl.renderer = probe_gl_renderer(gl.error);
    if (gl.renderer.empty()) {
      choice = RendererChoice::software;
      why = "no OpenGL: " + gl.error;
    } else {
      choice = is_software_rasteriser(gl.renderer) ? RendererChoice::software : RendererChoice::gpu;
      why = "OpenGL is " + gl.renderer;
    }
    if (gl.remembered) why += " (remembered)";
  }

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height};
  if (options.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL takes a fullscreen window to be the desktop's size at once, but without a window manager nothing makes
    // it so, and the game would draw a desktop-sized picture into a smaller window: open it that large.
    SDL_Rect desktop{};
    if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) place = desktop;
  }
  window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }

  if (!create_renderer(choice)) {
    if (choice == RendererChoice::gpu) {
      why = std::string("accelerated renderer failed: ") + SDL_GetError();
      choice = RendererChoice::software;
    }
    if (choice != RendererChoice::software || !create_renderer(RendererChoice::software)) {
      error = std::string("cannot create a renderer: ") + SDL_GetError();
      return false;
    }
  }

  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // The backdrop and the groups' pictures are textures as large as the screen: past the limit none would be made.
  const Size out = output_size();
  if ((info.max_texture_width > 0 && out.w > info.max_texture_width) ||
      (info.max_texture_height > 0 && out.h > info.max_texture_height)) {
    error = "a screen of " + std::to_string(out.w) + "x" + std::to_string(out.h) + " is larger than the " +
            info.name + " renderer's textures (" + std::to_string(info.max_texture_width) + "x" +
            std::to_string(info.max_texture_height) + " at most)";
    return false;
  }
  // SDL's software renderer claims vsync, but updating the window surface never waits for the display.
  vsync_ = choice == RendererChoice::gpu && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (software_) {
    const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
    if (SDL_BITSPERPIXEL(window_format) == 24 && SDL_BYTESPERPIXEL(window_format) == 4 &&
        SDL_PIXELORDER(window_format) == SDL_PACKEDORDER_XRGB)
      opaque_format_ = window_format;
  }
  if (options.verbose) {
    std::fprintf(stderr, "platform_sdl: %s renderer (%s), %s\n", info.name, why.c_str(),
                 vsync_ ? "vsync" : "capped at 60 Hz");
  }
  return true;
}

bool Video::create_renderer(RendererChoice choice) {
  if (choice == RendererChoice::software) {
    // Without this SDL would upload the window surface through OpenGL again: the same CPU rasteriser twice.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  }
  return renderer_ != nullptr;
}

Size Video::output_size() const {
  Size size;
  SDL_GetRendererOutputSize(renderer_, &size.w, &size.h);
  return size;
}

SDL_Rect Video::game_area() const {
  const Size out = output_size();
  if (out.h <= out.w) return {0, 0, out.w, out.h};
  return {0, (out.h - out.w) / 2, out.w, out.w};
}

void Video::to_output_pixels(float& x, float& y) const {
  int window_w = 0, window_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  const Size out = output_size();
  if (window_w > 0) x *= float(out.w) / float(window_w);
  if (window_h > 0) y *= float(out.h) / float(window_h);
  const SDL_Rect area = game_area();
  x -= float(area.x);
  y -= float(area.y);
}

void Video::apply_viewport() {
  const SDL_Rect area = game_area();
  const Size out = output_size();
  SDL_RenderSetViewport(renderer_, area.w == out.w && area.h == out.h ? nullptr : &area);
}

void Video::begin_draw(Rgba clear) {
  if (++frame_ % 60 == 0) drop_unseen_fits();
  const SDL_Rect area = game_area();
  const Size out = output_size();
  if (area.w == out.w && area.h == out.h) {
    SDL_RenderSetViewport(renderer_, nullptr);
    // Most scenes' backdrop covers the whole screen: the software renderer's clear would be a full frame's
    // writes for nothing, so it waits for the first draw.
    pending_clear_ = clear;
    if (!software_) flush_clear();
    return;
  }
  // Letterboxed: dark bands above and below the game's square.
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderSetViewport(renderer_, &area);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  const SDL_Rect whole{0, 0, area.w, area.h};
  SDL_RenderFillRect(renderer_, &whole);
}

void Video::flush_clear() {
  if (!pending_clear_) return;
  const Rgba clear = *pending_clear_;
  pending_clear_.reset();
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);
}

void Video::draw_quad(TextureId texture, const Quad& quad) {
  if (texture <= 0 || texture > TextureId(textures_.size())) return;
  const std::uint8_t alpha = unit_to_byte(quad.alpha);
  Texture& t = textures_[texture - 1];
  if (pending_clear_ && !target_) {
    const Size out = output_size();
    const bool covers = t.texture && t.opaque && alpha == 255 && quad.y[0] == quad.y[1] && quad.y[2] == quad.y[3] &&
                        quad.x[0] == quad.x[3] && quad.x[1] == quad.x[2] && quad.x[0] <= 0 && quad.y[0] <= 0 &&
                        quad.x[1] >= float(out.w) && quad.y[3] >= float(out.h);
    if (covers) pending_clear_.reset();
    else flush_clear();
  }
  if (alpha == 0) return;
  if (!t.texture) return;  // released
  // Opaque images are copied, not blended (SDL keeps a turned one's corners), unless drawn see-through.
  struct BlendWhile {
    SDL_Texture* texture;
    bool on;
    ~BlendWhile() {
      if (on) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
  } blend{t.texture, t.opaque && alpha < 255};
  if (blend.on) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  // A picture squashed out of its shape (the title's spin) breaks into stripes unfiltered; filtering costs the
  // software renderer several milliseconds a frame, so it is kept for those frames.
  if (software_ && t.target) {
    const float w = std::hypot(quad.x[1] - quad.x[0], quad.y[1] - quad.y[0]);
    const float h = std::hypot(quad.x[3] - quad.x[0], quad.y[3] - quad.y[0]);
    const bool squashed = std::abs(w * float(t.pixels_h) - h * float(t.pixels_w)) > 0.03f * h * float(t.pixels_w);
    SDL_SetTextureScaleMode(t.texture, squashed ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  // Upright quads (nearly all of them) go through the renderer's blitter, which costs the software renderer far
  // less than triangles; turned quads are drawn as geometry, or by the blitter's rotation in software.
  const bool upright = quad.y[0] == quad.y[1] && quad.y[2] == quad.y[3] && quad.x[0] == quad.x[3] &&
                       quad.x[1] == quad.x[2];
  if (upright) draw_upright(t, quad, alpha);
  else if (software_) draw_turned(t, quad, alpha);
  else draw_geometry(t, quad, alpha);
}

void Video::draw_upright(Texture& t, const Quad& quad, std::uint8_t alpha) {
  const float x0 = std::min(quad.x[0], quad.x[1]), y0 = std::min(quad.y[0], quad.y[3]);
  const SDL_FRect dst{x0, y0, std::abs(quad.x[1] - quad.x[0]), std::abs(quad.y[3] - quad.y[0])};
  int flip = SDL_FLIP_NONE;
  if (quad.x[1] < quad.x[0]) flip |= SDL_FLIP_HORIZONTAL;
  if (quad.y[3] < quad.y[0]) flip |= SDL_FLIP_VERTICAL;
  SDL_SetTextureAlphaMod(t.texture, alpha);
  SDL_Texture* stretched_from = nullptr;
  if (flip == SDL_FLIP_NONE && software_ && std::abs(dst.w - t.pixels_w) <= 1.5f &&
      std::abs(dst.h - t.pixels_h) <= 1.5f) {
    // Pixel for pixel: the software blitter's fast path, with no scaling at all.
    const SDL_Rect exact{int(std::lround(dst.x)), int(std::lround(dst.y)), t.pixels_w, t.pixels_h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &exact);
  } else if (SDL_Rect from; flip == SDL_FLIP_NONE && software_ && !t.target &&
             (stretched_from = stretched(t, int(std::lround(dst.w)), int(std::lround(dst.h)), from))) {
    const SDL_Rect exact{int(std::lround(dst.x)), int(std::lround(dst.y)), from.w, from.h};
    SDL_SetTextureAlphaMod(stretched_from, alpha);
    SDL_RenderCopy(renderer_, stretched_from, &from, &exact);
  } else if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, t.texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  SDL_SetTextureAlphaMod(t.texture, 255);
}

// A fit is memory the image holds besides itself: one not seen for two seconds (a shelf's other page, a panel
// closed) goes, and is made again if it comes back; so does a scratch texture not used for as long.
void Video::drop_unseen_fits() {
  constexpr std::uint64_t kUnseenFrames = 120;
  for (Texture& t : textures_) {
    if (!t.fit || frame_ - t.fit_drawn < kUnseenFrames) continue;
    SDL_DestroyTexture(t.fit);
    texture_bytes_ -= std::size_t(t.fit_w) * std::size_t(t.fit_h) * 4;
    t.fit = nullptr;
    t.fit_w = t.fit_h = 0;
  }
  for (Scratch* scratch : {&scratch_argb_, &scratch_opaque_})
    if (frame_ - scratch->used >= kUnseenFrames) drop(*scratch);
}

void Video::drop(Scratch& scratch) {
  if (!scratch.texture) return;
  SDL_DestroyTexture(scratch.texture);
  texture_bytes_ -= std::size_t(scratch.w) * std::size_t(scratch.h) * 4;
  scratch = {};
}

SDL_Texture* Video::stretched(Texture& t, int w, int h, SDL_Rect& from) {
  from = {0, 0, w, h};
  if (t.fit && w == t.fit_w && h == t.fit_h) {
    t.fit_drawn = frame_;
    return t.fit;
  }
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  if (w == t.last_w && h == t.last_h) ++t.same_size_draws;
  else {
    t.last_w = w;
    t.last_h = h;
    t.same_size_draws = 1;
  }
  Uint32 format = 0;
  SDL_QueryTexture(t.texture, &format, nullptr, nullptr, nullptr);
  // A size it stands at gets a copy of its own; one that is passing (a pop, a tween, a flake among many sizes) is
  // stretched into a scratch texture at each draw, the same pixels either way. A flattened group's parts are drawn
  // into its target once, and need no copies.
  SDL_Texture* into = nullptr;
  const bool standing = t.same_size_draws >= 2 && !target_;
  // A large picture in passing (a curtain sliding) is scaled as it is drawn: a scratch its size would hold
  // megabytes for it.
  constexpr std::size_t kScratchPixels = 512 * 1024;
  if (!standing && std::size_t(w) * std::size_t(h) > kScratchPixels) return nullptr;
  if (standing) {
    into = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  } else {
    Scratch& scratch = format == Uint32(SDL_PIXELFORMAT_ARGB8888) ? scratch_argb_ : scratch_opaque_;
    if (!scratch.texture || scratch.w < w || scratch.h < h) {
      const int grown_w = std::max(w, scratch.w), grown_h = std::max(h, scratch.h);
      drop(scratch);
      scratch = {SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, grown_w, grown_h), grown_w, grown_h};
      if (!scratch.texture) scratch = {};
      else texture_bytes_ += std::size_t(grown_w) * std::size_t(grown_h) * 4;
    }
    into = scratch.texture;
    scratch.used = frame_;
  }
  if (!into) return nullptr;
  // A plain stretch of the same format, SDL's fastest scaling; the copy after it is SDL's 1:1 copy or blend.
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(t.texture, &mode);
  Uint8 alpha = 255;
  SDL_GetTextureAlphaMod(t.texture, &alpha);
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(t.texture, 255);
  SDL_SetRenderTarget(renderer_, into);
  SDL_RenderCopy(renderer_, t.texture, nullptr, &from);
  SDL_SetRenderTarget(renderer_, target_ ? textures_[target_ - 1].texture : nullptr);
  if (!target_) apply_viewport();
  SDL_SetTextureBlendMode(t.texture, mode);
  SDL_SetTextureAlphaMod(t.texture, alpha);
  SDL_SetTextureBlendMode(into, mode);
  if (!standing) return into;
  if (t.fit) {
    SDL_DestroyTexture(t.fit);
    texture_bytes_ -= std::size_t(t.fit_w) * std::size_t(t.fit_h) * 4;
  }
  t.fit = into;
  t.fit_w = w;
  t.fit_h = h;
  t.fit_drawn = frame_;
  texture_bytes_ += std::size_t(w) * std::size_t(h) * 4;
  return into;
}

// The blitter's rotation is much cheaper than the software renderer's triangles.
void Video::draw_turned(const Texture& t, const Quad& quad, std::uint8_t alpha) {
  const float ex = quad.x[1] - quad.x[0], ey = quad.y[1] - quad.y[0];
  const float fx = quad.x[3] - quad.x[0], fy = quad.y[3] - quad.y[0];
  const float w = std::hypot(ex, ey), h = std::hypot(fx, fy);
  const float cx = (quad.x[0] + quad.x[2]) / 2, cy = (quad.y[0] + quad.y[2]) / 2;
  const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
  const double angle = std::atan2(ey, ex) * 180.0 / 3.14159265358979;
  SDL_SetTextureAlphaMod(t.texture, alpha);
  SDL_RenderCopyExF(renderer_, t.texture, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
  SDL_SetTextureAlphaMod(t.texture, 255);
}

void Video::draw_geometry(const Texture& t, const Quad& quad, std::uint8_t alpha) {
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {0, 0, 1, 1};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    vertices[i].position = {quad.x[i], quad.y[i]};
    vertices[i].color = {255, 255, 255, alpha};
    vertices[i].tex_coord = {kU[i], kV[i]};
  }
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, t.texture, vertices, 4, kIndices, 6);
}

void Video::fill_rect(float x, float y, float w, float h, Rgba colour) {
  if (!target_) flush_clear();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
  const SDL_FRect rect{x, y, w, h};
  SDL_RenderFillRectF(renderer_, &rect);
}

ImageRgb Video::read_pixels() {
  flush_clear();
  const Size size = game_size();
  ImageRgb image{size.w, size.h, std::vector<std::uint8_t>(std::size_t(size.w) * std::size_t(size.h) * 3)};
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(), size.w * 3) != 0) {
    std::fprintf(stderr, "platform_sdl: cannot read pixels: %s\n", SDL_GetError());
    return {};
  }
  return image;
}

TextureId Video::create_target(int width, int height) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return 0;
  // Filtered where the GPU draws it; the software renderer filters it only while it is squashed (draw_quad).
  SDL_SetTextureScaleMode(texture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  // Where the renderer can blend premultiplied colour, the target is drawn that way; otherwise end_target()
  // divides its colours back to straight alpha.
  const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  const bool straight = software_ || SDL_SetTextureBlendMode(texture, premultiplied) != 0;
  if (straight) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  texture_bytes_ += std::size_t(width) * std::size_t(height) * 4;
  return keep({texture, width, height, width, height, straight, false, true});
}

void Video::begin_target(TextureId target) {
  if (target <= 0 || target > TextureId(textures_.size()) || !textures_[target - 1].texture) return;
  flush_clear();
  target_ = target;
  SDL_SetRenderTarget(renderer_, textures_[target - 1].texture);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
}

void Video::end_target() {
  if (!target_) return;
  Texture& t = textures_[target_ - 1];
  target_ = 0;
  if (!t.straight) {
    SDL_SetRenderTarget(renderer_, nullptr);
    apply_viewport();
    return;
  }
  // Blending into a transparent target leaves each colour multiplied by its coverage; drawn with plain alpha
  // blending that would darken every soft edge, so the colours are divided back out.
  std::vector<std::uint32_t> pixels(std::size_t(t.pixels_w) * std::size_t(t.pixels_h));
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                         t.pixels_w * 4) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  apply_viewport();
  if (!read) return;
  for (std::uint32_t& p : pixels) {
    const std::uint32_t a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto channel = [&](int shift) { return std::min<std::uint32_t>(255, (((p >> shift) & 255) * 255 + a / 2) / a); };
    p = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
  }
  SDL_UpdateTexture(t.texture, nullptr, pixels.data(), t.pixels_w * 4);
}

void Video::release_texture(TextureId texture) {
  if (texture <= 0 || texture > TextureId(textures_.size()) || !textures_[texture - 1].texture) return;
  Texture& t = textures_[texture - 1];
  SDL_DestroyTexture(t.texture);
  texture_bytes_ -= std::size_t(t.pixels_w) * std::size_t(t.pixels_h) * 4;
  if (t.fit) {
    SDL_DestroyTexture(t.fit);
    texture_bytes_ -= std::size_t(t.fit_w) * std::size_t(t.fit_h) * 4;
  }
  t = {};
  std::erase_if(texture_by_file_, [&](const auto& entry) { return entry.second == texture; });
}

TextureId Video::keep(const Texture& texture) {
  // A released texture's slot is taken again, so that a long run's loads and releases keep the list short.
  auto slot = std::find_if(textures_.begin(), textures_.end(), [](const Texture& t) { return !t.texture; });
  if (slot == textures_.end()) slot = textures_.insert(textures_.end(), Texture{});
  *slot = texture;
  return TextureId(slot - textures_.begin() + 1);
}

std::function<ImageRgb()> Video::grab_pixels() {
  flush_clear();
  // The renderer's own 32-bit format is a plain copy; packing to RGB waits for the other thread.
  const Size size = game_size();
  auto argb = std::make_shared<std::vector<std::uint32_t>>(std::size_t(size.w) * std::size_t(size.h));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb->data(), size.w * 4) != 0) {
    std::fprintf(stderr, "platform_sdl: cannot read pixels: %s\n", SDL_GetError());
    return [] { return ImageRgb{}; };
  }
  return [argb, size] {
    ImageRgb image{size.w, size.h, std::vector<std::uint8_t>(argb->size() * 3)};
    std::uint8_t* out = image.pixels.data();
    for (const std::uint32_t p : *argb) {
      *out++ = std::uint8_t(p >> 16);
      *out++ = std::uint8_t(p >> 8);
      *out++ = std::uint8_t(p);
    }
    return image;
  };
}

void Video::present() {
  flush_clear();
  SDL_RenderPresent(renderer_);
}

namespace {

struct SurfaceImage final : PreparedImage {
  std::vector<std::uint8_t> pixels;  // what `surface` shows, until scaling gives it pixels of its own
  SDL_Surface* surface = nullptr;
  bool opaque = false;  // the file has no alpha channel and no transparent colour
  ~SurfaceImage() override { SDL_FreeSurface(surface); }
};

}  // namespace

std::unique_ptr<PreparedImage> Video::prepare_image(const std::string& file, float scale, std::string& error) const {
  // ARGB8888: the pixel format the software blitter blends fastest, and one every renderer takes as it is.
  auto decoded = decode_png_file(file, error, ChannelOrder::bgra);
  if (!decoded) return nullptr;
  auto image = std::make_unique<SurfaceImage>();
  image->file = file;
  image->width = decoded->width;
  image->height = decoded->height;
  image->opaque = decoded->opaque;
  image->pixels = std::move(decoded->pixels);
  // The bytes of BGRA are those of XRGB8888 too.
  const Uint32 format = software_ && image->opaque ? opaque_format_ : Uint32(SDL_PIXELFORMAT_ARGB8888);
  image->surface = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels.data(), image->width, image->height, 32,
                                                      image->width * 4, format);
  if (!image->surface) {
    error = SDL_GetError();
    return nullptr;
  }
  // The software renderer scales at every draw, which costs most of a frame. Scale each texture once, with
  // filtering, to the size the game will mostly draw it at, so that drawing is a plain blit: smaller below 1080
  // lines, larger above. Small images are left as they are.
  if (software_ && std::abs(scale - 1) > 0.02f && image->width >= 64 && image->height >= 64) {
    const int w = std::max(1, int(std::lround(image->width * double(scale))));
    const int h = std::max(1, int(std::lround(image->height * double(scale))));
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    if (scaled && SDL_SoftStretchLinear(image->surface, nullptr, scaled, nullptr) == 0) {
      SDL_FreeSurface(image->surface);
      image->surface = scaled;
      image->pixels = {};
    } else if (scaled) {
      SDL_FreeSurface(scaled);
    }
  }
  return image;
}

TextureInfo Video::add_texture(std::unique_ptr<PreparedImage> prepared) {
  auto* image = dynamic_cast<SurfaceImage*>(prepared.get());
  if (!image || !image->surface) return {};
  const std::string key =
      image->file + "@" + std::to_string(image->surface->w) + "x" + std::to_string(image->surface->h);
  if (auto found = texture_by_file_.find(key); found != texture_by_file_.end()) {
    const Texture& t = textures_[found->second - 1];
    return {found->second, t.width, t.height};
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image->surface);
  if (!texture) {
    std::fprintf(stderr, "platform_sdl: cannot make a texture of %s: %s\n", image->file.c_str(), SDL_GetError());
    return {};
  }
  SDL_SetTextureBlendMode(texture, image->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  const int pixels_w = image->surface->w, pixels_h = image->surface->h;
  texture_bytes_ += std::size_t(pixels_w) * std::size_t(pixels_h) * 4;
  const TextureId id = keep({texture, image->width, image->height, pixels_w, pixels_h, true, image->opaque});
  texture_by_file_.emplace(key, id);
  return {id, image->width, image->height};
}

}  // namespace plat::sdl
