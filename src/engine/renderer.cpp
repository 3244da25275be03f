#include "engine/renderer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A sprite's corners about its pivot (top left, top right, bottom right, bottom left) under a transform, in world
// units; false when it has no area.
bool sprite_corners(const Object& o, const World::Transform& t, float x[4], float y[4]) {
  const Sprite& sp = *o.sprite->sprite;
  const float w = sp.width * t.scale.x, h = sp.height * t.scale.y;
  if (w == 0 || h == 0) return false;
  const float c = std::cos(radians(t.rotz)), sn = std::sin(radians(t.rotz));
  // The trimmed picture's part of the whole image, whose pivot the object sits on.
  const float fx0 = float(sp.trim.x) / float(sp.pixels_w), fx1 = float(sp.trim.x + sp.trim.w) / float(sp.pixels_w);
  const float fy0 = float(sp.trim.y) / float(sp.pixels_h), fy1 = float(sp.trim.y + sp.trim.h) / float(sp.pixels_h);
  const float left = (fx0 - o.sprite->pivot.x) * w, right = (fx1 - o.sprite->pivot.x) * w;
  const float top = (1 - fy0 - o.sprite->pivot.y) * h, bottom = (1 - fy1 - o.sprite->pivot.y) * h;
  const float lx[4] = {left, right, right, left}, ly[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    x[i] = t.pos.x + lx[i] * c - ly[i] * sn;
    y[i] = t.pos.y + lx[i] * sn + ly[i] * c;
  }
  return true;
}

// Nothing to draw for a quad wholly off the screen (an open curtain's drapes, dolls waiting to slide in).
bool on_screen(const plat::Quad& q, plat::Size s) {
  const auto [min_x, max_x] = std::minmax({q.x[0], q.x[1], q.x[2], q.x[3]});
  const auto [min_y, max_y] = std::minmax({q.y[0], q.y[1], q.y[2], q.y[3]});
  return !(max_x < 0 || max_y < 0 || min_x > float(s.w) || min_y > float(s.h));
}

}  // namespace

void Renderer::draw_sprite(const Sprite& sprite, const plat::Quad& q) {
  const bool upright = q.y[0] == q.y[1] && q.y[2] == q.y[3] && q.x[0] == q.x[3] && q.x[1] == q.x[2];
  if (sprite.fill && upright) {
    // The pixels whose centres the quad covers, as a drawn quad would.
    const auto [x0, x1] = std::minmax(q.x[0], q.x[1]);
    const auto [y0, y1] = std::minmax(q.y[0], q.y[3]);
    const float px0 = std::ceil(x0 - 0.5f), px1 = std::ceil(x1 - 0.5f);
    const float py0 = std::ceil(y0 - 0.5f), py1 = std::ceil(y1 - 0.5f);
    plat::Rgba colour = *sprite.fill;
    colour.a = std::uint8_t(std::lround(colour.a * std::clamp(q.alpha, 0.0f, 1.0f)));
    if (colour.a > 0 && px1 > px0 && py1 > py0) platform_.fill_rect(px0, py0, px1 - px0, py1 - py0, colour);
    return;
  }
  platform_.draw_quad(resources_.texture(sprite), q);
}

bool Renderer::screen_quad(ObjectId id, const Camera& camera, plat::Quad& q) {
  const Object& o = *world_.get(id);
  if (o.sprite->alpha <= 0) return false;
  float x[4], y[4];
  if (!sprite_corners(o, world_.world_transform(id), x, y)) return false;
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = camera.to_screen(x[i], y[i]);
    q.x[i] = p.x;
    q.y[i] = p.y;
  }
  q.alpha = std::clamp(o.sprite->alpha, 0.0f, 1.0f);
  return on_screen(q, camera.screen);
}

std::vector<Renderer::ScreenSprite> Renderer::screen_sprites(const Camera& camera) {
  std::vector<ScreenSprite> out;
  for (ObjectId id : world_.draw_list()) {
    plat::Quad q;
    if (screen_quad(id, camera, q)) out.push_back({world_.get(id)->sprite->sprite, q});
  }
  return out;
}

std::optional<Rect> Renderer::screen_bounds(ObjectId root, const Camera& camera) {
  std::optional<Rect> out;
  for (ObjectId id : world_.draw_list()) {
    bool under = false;
    for (ObjectId at = id; const Object* o = world_.get(at); at = o->parent)
      if (at == root) under = true;
    if (!under) continue;
    const Object& o = *world_.get(id);
    float x[4], y[4];
    if (o.sprite->alpha <= 0 || !sprite_corners(o, world_.world_transform(id), x, y)) continue;
    float sx[4], sy[4];
    for (int i = 0; i < 4; ++i) {
      const Vec2 p = camera.to_screen(x[i], y[i]);
      sx[i] = p.x;
      sy[i] = p.y;
    }
    const auto [x0, x1] = std::minmax({sx[0], sx[1], sx[2], sx[3]});
    const auto [y0, y1] = std::minmax({sy[0], sy[1], sy[2], sy[3]});
    if (!out) out = Rect{x0, y0, x1, y1};
    out = Rect{std::min(out->x0, x0), std::min(out->y0, y0), std::max(out->x1, x1), std::max(out->y1, y1)};
  }
  return out;
}

ObjectId Renderer::flatten_group(ObjectId id) {
  for (ObjectId at = id; Object* o = world_.get(at); at = o->parent) {
    if (o->flatten) return at;
  }
  return {};
}

// The parts of a flattened group in the group's own space, in draw order, and their bounds.
struct Renderer::GroupParts {
  struct Part {
    const Sprite* sprite;
    float x[4], y[4];
    float alpha;
  };
  std::vector<Part> parts;
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
};

// False when a part is turned against the group: such a group is not flattened.
bool Renderer::gather_parts(ObjectId group, const std::vector<ObjectId>& order, const std::vector<ObjectId>& groups,
                            GroupParts& out) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!(groups[i] == group)) continue;
    const Object& o = *world_.get(order[i]);
    const World::Transform t = world_.transform_in(order[i], group);
    if (std::abs(t.rotz) > 1e-4f) return false;
    GroupParts::Part p{o.sprite->sprite, {}, {}, std::clamp(o.sprite->alpha, 0.0f, 1.0f)};
    if (p.alpha <= 0 || !sprite_corners(o, t, p.x, p.y)) continue;
    for (int k = 0; k < 4; ++k) {
      out.min_x = std::min(out.min_x, p.x[k]);
      out.max_x = std::max(out.max_x, p.x[k]);
      out.min_y = std::min(out.min_y, p.y[k]);
      out.max_y = std::max(out.max_y, p.y[k]);
    }
    out.parts.push_back(p);
  }
  return true;
}

// Draws the parts into the group's picture, made again only when a part or the size changed. False when the
// platform cannot draw into textures.
bool Renderer::paint_picture(Composite& c, const GroupParts& g, int w, int h, float px) {
  std::vector<const Sprite*> sprites;
  std::vector<float> key{float(w), float(h), g.min_x, g.max_y, px};
  for (const GroupParts::Part& p : g.parts) {
    sprites.push_back(p.sprite);
    key.insert(key.end(), p.x, p.x + 4);
    key.insert(key.end(), p.y, p.y + 4);
    key.push_back(p.alpha);
  }
  if (c.texture != 0 && c.sprites == sprites && c.key == key && c.remade == resources_.remade()) return true;
  if (c.texture && (c.w != w || c.h != h)) {
    platform_.release_texture(c.texture);
    c.texture = 0;
  }
  if (!c.texture) c.texture = platform_.create_target(w, h);
  if (!c.texture) {
    composites_unsupported_ = true;
    return false;
  }
  c.w = w;
  c.h = h;
  platform_.begin_target(c.texture);
  for (const GroupParts::Part& p : g.parts) {
    plat::Quad q;
    for (int k = 0; k < 4; ++k) {
      q.x[k] = (p.x[k] - g.min_x) * px;
      q.y[k] = (g.max_y - p.y[k]) * px;
    }
    q.alpha = p.alpha;
    draw_sprite(*p.sprite, q);
  }
  platform_.end_target();
  c.sprites = std::move(sprites);
  c.key = std::move(key);
  c.remade = resources_.remade();
  return true;
}

bool Renderer::draw_group(ObjectId group, const std::vector<ObjectId>& order, const std::vector<ObjectId>& groups,
                          const Camera& camera) {
  GroupParts g;
  if (!gather_parts(group, order, groups, g)) return false;
  if (g.parts.empty()) return true;
  const World::Transform tg = world_.world_transform(group);
  // The picture at the group's largest scale on the screen, so that it is never drawn larger than it is.
  const float scale = std::max(std::abs(tg.scale.x), std::abs(tg.scale.y));
  if (scale < 1e-6f) return true;
  const float px = camera.pixels_per_unit() * scale;
  const int w = int(std::ceil((g.max_x - g.min_x) * px)), h = int(std::ceil((g.max_y - g.min_y) * px));
  if (w <= 0 || h <= 0) return true;
  if (w > 4096 || h > 4096) return false;

  auto found = std::find_if(composites_.begin(), composites_.end(), [&](const Composite& c) { return c.group == group; });
  if (found == composites_.end()) found = composites_.insert(composites_.end(), Composite{group});
  found->used = true;
  if (!paint_picture(*found, g, w, h, px)) return false;
  // The picture's corners go where the group puts them.
  const float lx[4] = {g.min_x, g.max_x, g.max_x, g.min_x}, ly[4] = {g.max_y, g.max_y, g.min_y, g.min_y};
  const float cs = std::cos(radians(tg.rotz)), sn = std::sin(radians(tg.rotz));
  plat::Quad q;
  for (int k = 0; k < 4; ++k) {
    const float x = lx[k] * tg.scale.x, y = ly[k] * tg.scale.y;
    const Vec2 p = camera.to_screen(tg.pos.x + x * cs - y * sn, tg.pos.y + x * sn + y * cs);
    q.x[k] = p.x;
    q.y[k] = p.y;
  }
  if (on_screen(q, camera.screen)) platform_.draw_quad(found->texture, q);
  return true;
}

void Renderer::release_composites(bool unused_only) {
  std::erase_if(composites_, [&](const Composite& c) {
    if (unused_only && c.used) return false;
    platform_.release_texture(c.texture);
    return true;
  });
  for (Composite& c : composites_) c.used = false;
}

void Renderer::draw(plat::Rgba clear, const Camera& camera) {
  platform_.begin_draw(clear);
  const std::vector<ObjectId> order = world_.draw_list();
  std::vector<ObjectId> groups(order.size());
  if (!composites_unsupported_)
    for (std::size_t i = 0; i < order.size(); ++i) groups[i] = flatten_group(order[i]);
  // A flattened group is drawn where its first part comes; groups that cannot be are drawn part by part.
  std::vector<ObjectId> drawn, unflattened;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ObjectId g = groups[i];
    const auto has = [&](const std::vector<ObjectId>& v) { return std::find(v.begin(), v.end(), g) != v.end(); };
    if (world_.get(g) && !has(unflattened)) {
      if (has(drawn)) continue;
      if (draw_group(g, order, groups, camera)) {
        drawn.push_back(g);
        continue;
      }
      unflattened.push_back(g);
    }
    plat::Quad q;
    if (screen_quad(order[i], camera, q)) draw_sprite(*world_.get(order[i])->sprite->sprite, q);
  }
  release_composites(true);
}

}  // namespace eng
