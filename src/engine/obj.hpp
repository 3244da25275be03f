#pragma once
// A handle to a scene object (what scripts and behaviours hold) and the tweens it runs. The world behind it is
// engine/world.hpp.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/easing.hpp"
#include "engine/math.hpp"
#include "engine/sequence.hpp"

namespace eng {

struct Clip;
struct Object;
struct Sprite;
class World;

struct ObjectId {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

// Named parameters of the tweens: obj.move_to({.x = 0, .time = 1, .ease = Ease::in_out_back}).
struct MoveArgs {
  std::optional<float> x, y;
  float time = 1;
  Ease ease = Ease::out_expo;
};
struct ScaleArgs {
  Vec3 scale{1, 1, 1};
  float time = 1;
  Ease ease = Ease::out_expo;
};

// A tween or a clip under way: `co_await obj.move_to(...)` goes on in the pass in which it ends, or its object
// goes. Discarding it lets the motion run on its own.
struct Motion {
  World* world = nullptr;
  ObjectId id;
  std::uint64_t first = 0, last = 0;  // serials of its tweens, or of its clip
  bool clip = false;
  bool done() const;
  WaitUntil operator co_await() const {
    return wait_until([m = *this] { return m.done(); });
  }
};

// A handle to a scene object. Every operation on an object that is gone does nothing (and reads give defaults).
class Obj {
 public:
  Obj() = default;
  Obj(World* world, ObjectId id) : world_(world), id_(id) {}

  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Obj& o) const { return id_ == o.id_; }
  ObjectId id() const { return id_; }
  World* world() const { return world_; }

  const std::string& name() const;
  bool active() const;  // in the hierarchy
  bool active_self() const;
  void set_active(bool on) const;
  Obj parent() const;
  Obj child(int index) const;
  int child_count() const;

  Vec3 position() const;  // world
  void set_position(Vec3 world_position) const;
  Vec3 local_position() const;
  void set_local_position(Vec3 p) const;
  Vec3 local_scale() const;
  void set_local_scale(Vec3 s) const;
  Vec3 rotation() const;  // local Euler degrees

  const Sprite* sprite() const;
  std::string sprite_name() const;  // "" when none
  void set_sprite(const Sprite* sprite) const;
  int sort_order() const;

  bool has_collider() const;
  void add_box_collider() const;  // fitted to the sprite

  bool has_sound() const;
  const Clip* clip() const;
  void set_clip(const Clip* clip) const;
  void play_once(const Clip* clip) const;
  bool muted() const;
  void set_muted(bool muted) const;

  Motion move_to(const MoveArgs& args) const;
  Motion scale_to(const ScaleArgs& args) const;
  Motion play_anim(const std::string& clip, int count) const;

  void keep_across_loads() const;
  void remove() const;  // at the end of the frame, children with it

  Object* get() const;

 private:
  World* world_ = nullptr;
  ObjectId id_;
};

}  // namespace eng
