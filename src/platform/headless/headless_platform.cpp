/*
 * Draws into a float RGB buffer in memory and keeps the textures and sounds behind the ids it
 * hands out. begin_draw must come first in a frame: it sizes the buffer from the current screen
 * size, and until then quads and rectangles are dropped. Each draw blends over what the buffer
 * already holds, so call order is stacking order, and read_pixels rounds the result to bytes.
 * Images arrive in two steps, decoded by prepare_image and then moved into a texture slot by
 * add_texture.
 */
#include "platform/headless/headless_platform.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/png_codec.hpp"
#include "platform/wav_check.hpp"

namespace plat {

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  size_ = {options_.width, options_.height};
}
HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::begin_draw(Rgba clear) {
  frame_.assign(static_cast<std::size_t>(size_.w) * size_.h * 3, 0);
  for (std::size_t i = 0; i < frame_.size(); i += 3) {
    frame_[i] = clear.r;
    frame_[i + 1] = clear.g;
    frame_[i + 2] = clear.b;
  }
}

// Goes over the screen pixels in the quad's bounding box and maps each one back into the texture,
// so rotated, skewed or mirrored quads leave no holes. Corner 2 counts only towards the bounding
// box, as the other three fix the parallelogram.
void HeadlessPlatform::draw_quad(TextureId id, const Quad& q) {
  if (id <= 0 || id > static_cast<int>(textures_.size()) || frame_.empty()) return;
  const Texture& tex = textures_[id - 1];
  if (tex.w == 0) return;  // released
  // The quad is a parallelogram: p = p0 + u * (p1 - p0) + v * (p3 - p0), u and v in 0..1.
  const float ax = q.x[1] - q.x[0], ay = q.y[1] - q.y[0];
  const float bx = q.x[3] - q.x[0], by = q.y[3] - q.y[0];
  const float det = ax * by - ay * bx;
  // A quad squashed to a line covers no area, and the mapping below divides by det.
  if (std::abs(det) < 1e-6f) return;
  const float minx = std::max(0.0f, std::floor(std::min({q.x[0], q.x[1], q.x[2], q.x[3]})));
  const float maxx = std::min(static_cast<float>(size_.w), std::ceil(std::max({q.x[0], q.x[1], q.x[2], q.x[3]})));
  const float miny = std::max(0.0f, std::floor(std::min({q.y[0], q.y[1], q.y[2], q.y[3]})));
  const float maxy = std::min(static_cast<float>(size_.h), std::ceil(std::max({q.y[0], q.y[1], q.y[2], q.y[3]})));
  for (int y = static_cast<int>(miny); y < static_cast<int>(maxy); ++y) {
    for (int x = static_cast<int>(minx); x < static_cast<int>(maxx); ++x) {
      const float px = x + 0.5f - q.x[0], py = y + 0.5f - q.y[0];
      const float u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
      // The far edges are left out, so a pixel centre on the edge shared by two adjoining quads is
      // not blended twice.
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      // Bilinear sample at the texel centre.
      const float tx = u * tex.w - 0.5f, ty = v * tex.h - 0.5f;
      // Drawn 1:1, a 4-pixel-wide quad at x = 10 gives pixel 10 u = 0.125, so tx = 0 and fx = 0:
      // texel 0 unmixed.
      const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
      const float fx = tx - x0, fy = ty - y0;
      float c[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right column and bit 1 the lower row. At the border x0 can be -1,
        // so the clamp repeats the edge texel.
        const int sx = std::clamp(x0 + (k & 1), 0, tex.w - 1), sy = std::clamp(y0 + (k >> 1), 0, tex.h - 1);
        const float w = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        const std::uint8_t* t = &tex.rgba[(static_cast<std::size_t>(sy) * tex.w + sx) * 4];
        // Premultiply while filtering so transparent texels do not bleed their colour.
        const float a = t[3] / 255.0f;
        c[0] += t[0] * a * w;
        c[1] += t[1] * a * w;
        c[2] += t[2] * a * w;
        c[3] += a * w;
      }
      const float a = c[3] * q.alpha;
      if (a <= 0) continue;
      float* f = &frame_[(static_cast<std::size_t>(y) * size_.w + x) * 3];
      // c is already multiplied by the texel's alpha, so only the quad's own alpha is applied to
      // it here.
      for (int ch = 0; ch < 3; ++ch) f[ch] = c[ch] * q.alpha + f[ch] * (1 - a);
    }
  }
}

void HeadlessPlatform::fill_rect(float x, float y, float w, float h, Rgba colour) {
  if (frame_.empty()) return;
  const float a = colour.a / 255.0f;
  // Both edges are cut to whole pixels: x = 10.6 with w = 2 fills columns 10 and 11, and a
  // rectangle thinner than a pixel may fill none.
  const int x0 = std::max(0, static_cast<int>(x)), x1 = std::min(size_.w, static_cast<int>(x + w));
  const int y0 = std::max(0, static_cast<int>(y)), y1 = std::min(size_.h, static_cast<int>(y + h));
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      float* f = &frame_[(static_cast<std::size_t>(yy) * size_.w + xx) * 3];
      f[0] = colour.r * a + f[0] * (1 - a);
      f[1] = colour.g * a + f[1] * (1 - a);
      f[2] = colour.b * a + f[2] * (1 - a);
    }
}

ImageRgb HeadlessPlatform::read_pixels() {
  ImageRgb img;
  img.width = size_.w;
  img.height = size_.h;
  img.pixels.resize(static_cast<std::size_t>(size_.w) * size_.h * 3);
  // With nothing drawn yet, or a screen size changed since begin_draw, the picture is black at the
  // current size.
  if (frame_.size() != img.pixels.size()) return img;
  for (std::size_t i = 0; i < frame_.size(); ++i)
    img.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(frame_[i]), 0L, 255L));
  return img;
}

namespace {

struct RgbaImage final : PreparedImage {
  std::vector<std::uint8_t> rgba;
};

}  // namespace

// Ignores the scale and touches no member, keeping the pixels at the file's own size.
std::unique_ptr<PreparedImage> HeadlessPlatform::prepare_image(const std::string& file, float,
                                                               std::string& error) const {
  auto img = decode_png_file(file, error);
  if (!img) return nullptr;
  auto prepared = std::make_unique<RgbaImage>();
  prepared->file = file;
  prepared->width = img->width;
  prepared->height = img->height;
  prepared->rgba = std::move(img->pixels);
  return prepared;
}

TextureInfo HeadlessPlatform::add_texture(std::unique_ptr<PreparedImage> prepared) {
  // Null, or an image prepared by another backend, yields the empty TextureInfo with id 0.
  auto* img = dynamic_cast<RgbaImage*>(prepared.get());
  if (!img) return {};
  texture_bytes_ += img->rgba.size();
  // A released texture's slot is taken again, so that a long run's loads and releases keep the list short.
  auto slot = std::find_if(textures_.begin(), textures_.end(), [](const Texture& t) { return t.w == 0; });
  if (slot == textures_.end()) slot = textures_.insert(textures_.end(), Texture{});
  *slot = {img->width, img->height, std::move(img->rgba)};
  // Ids are the slot's index plus one, which keeps 0 free for "no texture".
  return {static_cast<TextureId>(slot - textures_.begin() + 1), slot->w, slot->h};
}

void HeadlessPlatform::release_texture(TextureId id) {
  // A second release of the same id stops here, so its bytes are not subtracted twice.
  if (id <= 0 || id > static_cast<int>(textures_.size()) || textures_[id - 1].w == 0) return;
  texture_bytes_ -= textures_[id - 1].rgba.size();
  textures_[id - 1] = {};
}

SoundId HeadlessPlatform::load_sound(const std::string& file, std::string& error) {
  error = wav_problem(file);
  if (!error.empty()) return 0;
  sounds_.push_back(file);
  return static_cast<SoundId>(sounds_.size());
}

void HeadlessPlatform::set_player_volume(int player, float volume) {
  // Changes only a player that is looping; adding an entry would make loops() report a sound that
  // is not playing.
  if (auto found = loops_.find(player); found != loops_.end()) found->second = volume;
}

std::string HeadlessPlatform::data_dir() {
  std::string dir = options_.data_dir;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.local/share";
    dir = base + "/quellory/winter-dress-up";
  }
  // A failure to create the folder is not reported: the path is returned all the same.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace plat
