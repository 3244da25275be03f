/*
 * Carries the engine's drawing, input, sound and files to a browser page through small JavaScript
 * calls on the page's WDU object. Quads go to the renderer between begin_draw and present, while
 * images, sounds and saved pictures finish later on the page's side. The page answers through the
 * exported functions at the end, which find the one platform object through a global the
 * constructor sets. Picture callbacks wait in a queue until deliver runs them, so the game gets
 * its answers inside its own frame. Live play reaches deliver, the canvas size and the GPU check
 * through poll; scripted runs call them directly.
 */
#include "platform/web/web_platform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/png_codec.hpp"

namespace plat::web {
namespace {

// Null until the constructor runs, so the exported functions test it before use.
WebPlatform* g_platform = nullptr;

struct WebImage : PreparedImage {
  bool opaque = false;
};

// Grey or colour without alpha, and no transparent colour: nothing below such an image shows through.
bool png_is_opaque(const std::string& file) {
  // A file that cannot be read counts as not opaque, which costs speed but leaves the picture
  // right. Byte 25 is the colour type in a PNG: 8 bytes of signature, 8 of chunk length and name,
  // 8 of width and height, 1 of bit depth. Types 0 and 2 are grey and RGB; palette images and
  // those with an alpha channel are turned down.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> head(4096);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  if (head.size() < 26 || (head[25] != 0 && head[25] != 2)) return false;
  static constexpr unsigned char kTrns[4] = {'t', 'R', 'N', 'S'};
  return std::search(head.begin(), head.end(), std::begin(kTrns), std::end(kTrns)) == head.end();
}

// ---- the page's side (shell.js) ------------------------------------------------------------------------------

EM_JS(int, js_canvas_size, (int* w, int* h), {
  const s = WDU.canvasSize();
  HEAP32[w >> 2] = s[0];
  HEAP32[h >> 2] = s[1];
  return s[2];
});
EM_JS(void, js_set_canvas, (int w, int h), { WDU.setCanvas(w, h); });
EM_JS(void, js_load_image, (unsigned texture, const char* file, int cells), {
  WDU.loadImage(texture, UTF8ToString(file), !!cells);
});
EM_JS(int, js_draw_whole, (), { return WDU.param('draw') === 'whole' ? 1 : 0; });
// A colour with red of 128 or more arrives as a negative int, and the unsigned shift by 0 undoes
// that: 0xFF0000FF comes in as -16776961 and goes on as 4278190335.
EM_JS(int, js_text_texture, (unsigned texture, const char* text, float px, int rgba, int* w, int* h), {
  const s = WDU.textTexture(texture, UTF8ToString(text), px, rgba >>> 0);
  HEAP32[w >> 2] = s[0];
  HEAP32[h >> 2] = s[1];
  return 1;
});
EM_JS(int, js_load_sound, (const char* file), { return WDU.audio.load(UTF8ToString(file)); });
EM_JS(void, js_play, (int sound, int player, float volume, int loop), { WDU.audio.play(sound, player, volume, !!loop); });
EM_JS(void, js_player_volume, (int player, float volume), { WDU.audio.volume(player, volume); });
EM_JS(void, js_stop_player, (int player), { WDU.audio.stop(player); });
// The pointers are byte addresses while HEAPF32 counts in floats of four bytes, hence the shift by
// 2.
EM_JS(int, js_poll, (float* x, float* y), {
  // Bits: 1 pressed, 2 Back held, 4 hidden, 8 an image arrived.
  const p = WDU.input.take();
  HEAPF32[x >> 2] = p.x;
  HEAPF32[y >> 2] = p.y;
  return (p.pressed ? 1 : 0) | (p.back ? 2 : 0) | (p.hidden ? 4 : 0) | (p.arrived ? 8 : 0);
});
EM_JS(double, js_now_ms, (), { return performance.now(); });
EM_JS(int, js_gpu, (), { return WDU.gpu(); });
EM_JS(int, js_image_arrived, (unsigned texture), { return WDU.imageArrived(texture) ? 1 : 0; });
EM_JS(int, js_sound_arrived, (int sound), { return WDU.audio.arrived(sound) ? 1 : 0; });
EM_JS(void, js_forget_texture, (unsigned texture), { WDU.forgetTexture(texture); });
EM_JS(void, js_save_picture, (int id, const char* name), { WDU.savePicture(id, UTF8ToString(name)); });
EM_JS(void, js_open_url, (const char* address), { WDU.openUrl(UTF8ToString(address)); });
EM_JS(void, js_quit, (), { WDU.quit(); });
EM_JS(int, js_shares_files, (), { return WDU.sharesFiles() ? 1 : 0; });
EM_JS(void, js_frame_drawn, (int draws, int hidden, int skipped), { WDU.frameDrawn(draws, hidden, skipped); });

// The time of the last poll in milliseconds; -1 means there is none to measure from, so the next
// frame gets a dt of 0.
double g_last_ms = -1;

}  // namespace

WebPlatform* current() { return g_platform; }

WebPlatform::WebPlatform() {
  g_platform = this;
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = true;
  attributes.majorVersion = 1;
  // The renderer draws with WebGL 1's core alone; turning every extension on costs a start ~80 ms in a software
  // rasteriser, one getExtension each.
  attributes.enableExtensionsByDefault = false;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  // Without a context the renderer is never started; main checks started() before it builds the
  // engine.
  if (context <= 0) return;
  emscripten_webgl_make_context_current(context);
  started_ = renderer_.start();
  renderer_.set_draw_whole(js_draw_whole());
  // Gives size_ its first value, which begin_draw and read_pixels rely on.
  follow_canvas();
}

// True only when the size changed, which poll turns into a redraw. A side is at least 1, so a
// canvas the page has laid out as 0 x 0 still gives a size that can be drawn to.
bool WebPlatform::follow_canvas() {
  if (fixed_size_) return false;
  int w = 0, h = 0;
  js_canvas_size(&w, &h);
  const Size size{std::max(1, w), std::max(1, h)};
  if (size == size_) return false;
  size_ = size;
  js_set_canvas(size.w, size.h);
  return true;
}

void WebPlatform::set_screen_size(Size size) {
  // From here on follow_canvas leaves the size alone, so a script's resize is not undone by the
  // page's layout on the next frame.
  fixed_size_ = true;
  size_ = size;
  js_set_canvas(size.w, size.h);
}

// Does the restoring as well as the asking, so something must keep calling it while the context is
// lost. The call that restores still answers false; drawing goes on once the page reports 0.
bool WebPlatform::gpu_ready() {
  const int gpu = js_gpu();
  if (gpu == 2) {
    // Every texture name has a new texture: the renderer's own objects and the targets again; the images are on
    // their way back from the bytes the page kept.
    started_ = renderer_.restore();
    textures_changed_ = true;
    return false;
  }
  return gpu == 0;
}

// Reading clears the flag, so one change is reported to one caller.
bool WebPlatform::take_textures_changed() { return std::exchange(textures_changed_, false); }

bool WebPlatform::texture_arrived(TextureId texture) const { return js_image_arrived(texture) != 0; }
// A handle of 0 or less stands for no sound and counts as arrived, so nothing waits for it.
bool WebPlatform::sound_arrived(SoundId sound) const { return sound <= 0 || js_sound_arrived(sound) != 0; }

FrameInput WebPlatform::poll() {
  deliver();
  const bool resized = follow_canvas();
  FrameInput in;
  const int bits = js_poll(&in.pointer_x, &in.pointer_y);
  in.pointer_pressed = bits & 1;
  in.back_held = bits & 2;
  // A lost GPU context passes no game time and takes no input, as a hidden tab.
  in.paused = (bits & 4) || !gpu_ready();
  if (in.paused) in.pointer_pressed = in.back_held = false;
  // A new canvas size clears it, and an image that arrived since changes what an unchanged frame looks like, and
  // the groups' pictures painted with it.
  in.redraw = resized || (bits & 8);
  if (bits & 8) textures_changed_ = true;
  const double now = js_now_ms();
  // A hidden tab passes no game time, and its return does not jump ahead either.
  if (in.paused || g_last_ms < 0) in.dt = 0;
  else in.dt = std::min(0.1, (now - g_last_ms) / 1000.0);
  g_last_ms = in.paused ? -1 : now;
  return in;
}

void WebPlatform::begin_draw(Rgba clear) {
  renderer_.reset_draws();
  renderer_.begin(size_, clear);
}

void WebPlatform::draw_quad(TextureId texture, const Quad& quad) {
  // Texture 0 is how fill_rect asks the renderer for plain colour, so a missing image must stop
  // here.
  if (texture <= 0) return;
  renderer_.quad(static_cast<GLuint>(texture), quad);
}

void WebPlatform::fill_rect(float x, float y, float w, float h, Rgba colour) {
  Quad q{{x, x + w, x + w, x}, {y, y, y + h, y + h}, 1.0f};
  renderer_.quad(0, q, colour);
}

void WebPlatform::draw_text(const std::string& text, float centre_x, float centre_y, float pixel_height,
                            Rgba colour) {
  if (text.empty()) return;
  // One texture per text, made again only when the text, size or colour changes.
  struct Cached {
    std::string text;
    float px;
    int rgba;
    GLuint texture;
    int w, h;
  };
  static std::vector<Cached> cache;
  // Red sits in the top byte and alpha in the lowest, the order js_text_texture hands to the page:
  // 1, 2, 3, 4 becomes 0x01020304.
  const int rgba = colour.r << 24 | colour.g << 16 | colour.b << 8 | colour.a;
  auto found = std::find_if(cache.begin(), cache.end(), [&](const Cached& c) {
    return c.text == text && c.px == pixel_height && c.rgba == rgba;
  });
  if (found == cache.end()) {
    // Room for every line drawn at once (the grown-ups' card shows about fifteen), so none is made every frame.
    if (cache.size() >= 32) {
      // The entry made longest ago goes, however recently it was drawn. Both the page and the
      // renderer hold something under this texture name, so both are told, as in release_texture.
      js_forget_texture(cache.front().texture);
      renderer_.release(cache.front().texture);
      cache.erase(cache.begin());
    }
    Cached c{text, pixel_height, rgba, renderer_.create_texture(), 0, 0};
    // The page paints the text and writes its size into c, which the centring below needs; the
    // copy into the cache therefore comes after.
    js_text_texture(c.texture, text.c_str(), pixel_height, rgba, &c.w, &c.h);
    cache.push_back(c);
    // push_back may have moved the entries, so the iterator is taken afresh.
    found = cache.end() - 1;
  }
  // The quad is as large as the texture and starts on a whole pixel, so texels fall on pixels and
  // the letters stay sharp. A text 101 wide centred on 200 would start at 149.5 and starts at 150.
  const float x = std::round(centre_x - found->w / 2.0f), y = std::round(centre_y - found->h / 2.0f);
  Quad q{{x, x + found->w, x + found->w, x}, {y, y, y + found->h, y + found->h}, 1.0f};
  renderer_.quad(found->texture, q);
}

void WebPlatform::present() {
  // Flushed before the counts are read, so that they include the frame's last quads.
  renderer_.flush();
  js_frame_drawn(renderer_.draws(), renderer_.hidden_pixels(), renderer_.skipped_pixels());
}

ImageRgb WebPlatform::read_pixels() {
  renderer_.flush();
  ImageRgb out{size_.w, size_.h, {}};
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size_.w) * size_.h * 4);
  // WebGL 1 guarantees reading as RGBA bytes, not as RGB, so alpha is dropped in the copy below.
  // Four bytes a pixel also keep rows free of padding at GL's default alignment.
  glReadPixels(0, 0, size_.w, size_.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  out.pixels.resize(static_cast<std::size_t>(size_.w) * size_.h * 3);
  // GL's rows go bottom up.
  for (int y = 0; y < size_.h; ++y) {
    // With a height of 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
    const std::uint8_t* src = &rgba[static_cast<std::size_t>(size_.h - 1 - y) * size_.w * 4];
    std::uint8_t* dst = &out.pixels[static_cast<std::size_t>(y) * size_.w * 3];
    for (int x = 0; x < size_.w; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return out;
}

std::unique_ptr<PreparedImage> WebPlatform::prepare_image(const std::string& file, float, std::string& error) const {
  // The page's file is the image's header only; the browser fetches and decodes the pixels for the texture.
  const auto size = png_size(file, error);
  if (!size) return nullptr;
  auto image = std::make_unique<WebImage>();
  image->file = file;
  image->width = size->w;
  image->height = size->h;
  image->opaque = png_is_opaque(file);
  return image;
}

// Returns at once with the size from the file's header, while the pixels are still on their way;
// texture_arrived tells when they are there. The image must come from prepare_image, since the
// cast to WebImage is unchecked.
TextureInfo WebPlatform::add_texture(std::unique_ptr<PreparedImage> image) {
  if (!image || !started_) return {};
  const GLuint texture = renderer_.create_texture();
  const bool opaque = static_cast<const WebImage&>(*image).opaque;
  if (opaque) renderer_.set_opaque(texture);
  // Which parts of an image with alpha are opaque, the page tells once it has the pixels.
  js_load_image(texture, image->file.c_str(), opaque ? 0 : 1);
  // Counted as decoded, four bytes a texel, whatever the file's size: 1024 x 512 adds 2,097,152
  // bytes.
  const std::size_t bytes = static_cast<std::size_t>(image->width) * image->height * 4;
  texture_sizes_[static_cast<TextureId>(texture)] = bytes;
  texture_bytes_ += bytes;
  return {static_cast<TextureId>(texture), image->width, image->height};
}

TextureId WebPlatform::create_target(int width, int height) {
  const GLuint texture = renderer_.create_target(width, height);
  // A target that could not be made comes back as 0 and is left out of the byte count.
  if (texture) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    texture_sizes_[static_cast<TextureId>(texture)] = bytes;
    texture_bytes_ += bytes;
  }
  return static_cast<TextureId>(texture);
}

void WebPlatform::release_texture(TextureId texture) {
  if (texture <= 0) return;
  // The size is erased along with its share of the total, so releasing the same handle again
  // cannot subtract it twice.
  if (auto found = texture_sizes_.find(texture); found != texture_sizes_.end()) {
    texture_bytes_ -= found->second;
    texture_sizes_.erase(found);
  }
  js_forget_texture(static_cast<unsigned>(texture));
  renderer_.release(static_cast<GLuint>(texture));
}

SoundId WebPlatform::load_sound(const std::string& file, std::string&) { return js_load_sound(file.c_str()); }

void WebPlatform::play_once(SoundId sound, int player, float volume) { js_play(sound, player, volume, 0); }
void WebPlatform::play_loop(SoundId sound, int player, float volume) { js_play(sound, player, volume, 1); }
void WebPlatform::set_player_volume(int player, float volume) { js_player_volume(player, volume); }
void WebPlatform::stop_player(int player) { js_stop_player(player); }

// True means the saving has begun; how it went reaches `done` later, through picture_done and then
// deliver. The flush puts the quads still held onto the canvas before the page takes its picture.
bool WebPlatform::save_picture(const std::string& file_name, std::function<void(const PictureSaved&)> done) {
  renderer_.flush();
  const int id = next_picture_++;
  // Stored before the page is asked, so that even an immediate answer finds its callback.
  pictures_[id] = std::move(done);
  js_save_picture(id, file_name.c_str());
  return true;
}

void WebPlatform::picture_done(int id, bool ok, const std::string& where, const std::string& error,
                               std::size_t bytes) {
  auto found = pictures_.find(id);
  // An unknown id, or a second answer for the same picture, is ignored.
  if (found == pictures_.end()) return;
  auto done = std::move(found->second);
  pictures_.erase(found);
  // Queued rather than called, because the page may answer between frames.
  finished_.push_back([done = std::move(done), saved = PictureSaved{ok, where, error, bytes}] {
    if (done) done(saved);
  });
}

void WebPlatform::deliver() {
  while (!finished_.empty()) {
    // Taken off the queue before it runs, so a callback may cause further entries to be queued;
    // the loop runs those too.
    auto then = std::move(finished_.front());
    finished_.pop_front();
    then();
  }
}

void WebPlatform::open_url(const std::string& address) { js_open_url(address.c_str()); }
void WebPlatform::quit() { js_quit(); }
std::string WebPlatform::data_dir() { return js_shares_files() ? "Photos" : "Downloads"; }

}  // namespace plat::web

extern "C" EMSCRIPTEN_KEEPALIVE void web_picture_done(int id, int ok, const char* where, const char* error,
                                                      int bytes) {
  // Null strings from the page become empty ones, since a std::string cannot be built from null.
  if (auto* p = plat::web::current())
    p->picture_done(id, ok != 0, where ? where : "", error ? error : "", static_cast<std::size_t>(bytes));
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_image_arrived(unsigned texture) {
  if (plat::web::WebPlatform* p = plat::web::current()) p->image_arrived(texture);
}

// The page's reply to the cells flag add_texture sets for images not known to be opaque: w and h
// go with the table of cell kinds.
extern "C" EMSCRIPTEN_KEEPALIVE void web_image_cells(unsigned texture, int w, int h, const unsigned char* kinds) {
  if (plat::web::WebPlatform* p = plat::web::current()) p->image_cells(texture, w, h, kinds);
}
