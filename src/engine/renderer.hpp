#pragma once
// Draws a world as the camera sees it: every sprite in draw order, flat colours as rectangles, and each flattened
// group as one picture of its parts, made again only when a part changes.

#include <optional>
#include <vector>

#include "engine/camera.hpp"
#include "engine/resources.hpp"
#include "engine/world.hpp"
#include "platform/platform.hpp"

namespace eng {

class Renderer {
 public:
  Renderer(plat::Platform& platform, Resources& resources, World& world)
      : platform_(platform), resources_(resources), world_(world) {}

  void draw(plat::Rgba clear, const Camera& camera);

  // One sprite as it is on the screen this frame.
  struct ScreenSprite {
    const Sprite* sprite;
    plat::Quad quad;
  };
  // Every sprite the player sees, in draw order, whether drawn by itself or in its flattened group's picture (the
  // group rendered to a texture once, drawn as one sprite).
  std::vector<ScreenSprite> screen_sprites(const Camera& camera);
  // Where an object and everything drawn under it show, in screen pixels (on the screen or not); nullopt when it
  // draws nothing.
  std::optional<Rect> screen_bounds(ObjectId root, const Camera& camera);

  // The groups' pictures go (a scene load).
  void release_pictures() { release_composites(false); }

 private:
  bool screen_quad(ObjectId id, const Camera& camera, plat::Quad& quad);
  // A sprite's picture on a quad, or its flat colour as a rectangle.
  void draw_sprite(const Sprite& sprite, const plat::Quad& quad);
  ObjectId flatten_group(ObjectId id);
  bool draw_group(ObjectId group, const std::vector<ObjectId>& order, const std::vector<ObjectId>& groups,
                  const Camera& camera);
  struct GroupParts;
  struct Composite;
  bool gather_parts(ObjectId group, const std::vector<ObjectId>& order, const std::vector<ObjectId>& groups,
                    GroupParts& out);
  bool paint_picture(Composite& c, const GroupParts& g, int w, int h, float px);
  void release_composites(bool unused_only);

  plat::Platform& platform_;
  Resources& resources_;
  World& world_;
  // Pictures of flattened groups (render-to-texture), made again when a part changes.
  struct Composite {
    ObjectId group;
    plat::TextureId texture = 0;
    int w = 0, h = 0;
    std::vector<const Sprite*> sprites;
    std::vector<float> key;
    std::uint64_t remade = 0;  // the textures' Resources::remade() it was painted from
    bool used = true;
  };
  std::vector<Composite> composites_;
  bool composites_unsupported_ = false;
};

}  // namespace eng
