#pragma once
// Scene objects: a slot map of objects with a hierarchy, addressed by handles that cannot dangle.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/object_def.hpp"
#include "engine/resources.hpp"
#include "engine/obj.hpp"
#include "engine/sequence.hpp"

namespace eng {

class Behaviour;

struct SpriteDisplay {
  const Sprite* sprite = nullptr;
  int order = 0;
  float alpha = 1;
  Vec2 pivot{0.5f, 0.5f};
};

struct Collider {
  Vec2 size;
  Vec2 offset;
};

struct SoundPlayer {
  const Clip* clip = nullptr;
  bool loop = false;
  float volume = 1;
  bool muted = false;
  // The platform's player: a number no other object has had, so that what an earlier object left sounding in the
  // same slot is never turned up, down or off for this one.
  int id = 0;
};

struct Tween {
  enum class Kind { x, y, scale } kind = Kind::x;
  Vec3 from, to;
  float time = 0;
  // In double, and finished with the sequences' slack, so that a tween of n/60 s ends after n fixed steps, in
  // the frame a wait of the same length ends.
  double elapsed = 0;
  Ease ease = Ease::linear;
  std::uint64_t created_frame = 0;
  std::uint64_t serial = 0;
};

struct AnimState {
  std::shared_ptr<const AnimClip> clip;
  float time = 0;
  int passes_left = 0;  // -1 forever
  bool playing = false;
  std::uint64_t created_frame = 0;
  std::uint64_t serial = 0;
};

struct Object {
  Object();
  ~Object();
  Object(Object&&) noexcept;
  Object& operator=(Object&&) noexcept;

  std::string name;
  bool active_self = true;
  bool flatten = false;  // drawn as one picture of its sprites
  ObjectId parent;
  std::vector<ObjectId> children;
  Vec3 pos, rot, scale{1, 1, 1};  // local
  std::optional<SpriteDisplay> sprite;
  std::optional<Collider> collider;
  std::optional<SoundPlayer> sound;
  std::map<std::string, std::shared_ptr<const AnimClip>> clips;
  AnimState anim;
  std::shared_ptr<const AnimClip> ambient;  // scenery, posed from the game clock
  std::vector<Tween> tweens;
  std::vector<std::unique_ptr<Behaviour>> behaviours;
  bool survives = false;
  bool removing = false;
};

// What the world reports to the engine.
struct WorldHooks {
  std::function<void(Obj player, const Clip* clip)> play_once;
  std::function<void(Obj player)> sound_changed;
  // An object with a sound player is going (removed, or its scene unloaded).
  std::function<void(const SoundPlayer& player)> player_gone;
  std::function<void(Obj object, const std::string& clip)> anim_started;
  std::function<void(Obj object, const std::string& call)> anim_event;
};

struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

class World {
 public:
  explicit World(Resources& resources) : resources_(resources) {}

  WorldHooks hooks;
  Resources& resources() { return resources_; }

  // Creates an object tree from its description, at the end of the roots or under a parent.
  Obj instantiate(const ObjectDef& def, Obj parent = {});
  Obj handle(ObjectId id) { return Obj(this, id); }
  Object* get(ObjectId id);

  // First active object of that name in scene order.
  Obj find(const std::string& name);
  // "Name" or "Name/1/0": a name (active or not), then child indices.
  Obj find_path(const std::string& path);
  // The topmost collider (by draw order) that contains the world point among active objects.
  Obj point_test(float x, float y);
  Rect collider_rect(Obj o);

  bool active_in_hierarchy(ObjectId id);
  void mark_removed(ObjectId id);
  void flush_removals();
  // Everything but the objects kept across loads.
  void clear_scene();

  // Objects with a sprite, active, in draw order (order, then scene order).
  std::vector<ObjectId> draw_list();
  std::vector<ObjectId> scene_order();
  // Objects alive now, in the scene tree or waiting for removal (the soak's leak watch).
  std::size_t live_objects() const { return slots_.size() - free_.size(); }

  void advance(double dt);
  // Game time the world has advanced through, across scene loads: the clock of ambient clips.
  double time() const { return time_; }
  // The part of the world on the screen; ambient clips of objects parked far outside it wait.
  void set_view(Rect view) { view_ = view; }
  // An object's ambient clip at the world's time, if it has one and is in sight; true when it posed it.
  bool pose_ambient(ObjectId id);
  // Whether a tween, a clip or an ambient clip in sight is under way on an active object: the next advance moves
  // something.
  bool animating();
  std::uint64_t frame() const { return frame_; }
  void set_frame(std::uint64_t f) { frame_ = f; }

  struct Transform {
    Vec3 pos;
    float rotz = 0;
    Vec3 scale{1, 1, 1};
  };
  Transform world_transform(ObjectId id);
  // The same in an ancestor's own space: the ancestor's transform and those above it left out.
  Transform transform_in(ObjectId id, ObjectId ancestor);

 private:
  bool ambient_in_sight(ObjectId id);
  friend class Obj;
  void apply_pose(Object& root, const AnimClip& clip, float t);
  void advance_anim(ObjectId id, Object& o, double dt);
  void advance_tweens(ObjectId id, Object& o, double dt);
  void destroy_tree(ObjectId id);
  void walk(ObjectId id, bool active_only, std::vector<ObjectId>& out);
  ObjectId allocate();

  Resources& resources_;
  std::vector<Object> slots_;
  std::vector<std::uint32_t> generations_;
  std::vector<bool> used_;
  std::vector<std::uint32_t> free_;
  std::vector<ObjectId> roots_;
  std::vector<ObjectId> removals_;
  std::uint64_t frame_ = 0;
  std::uint64_t last_serial_ = 0;
  int last_player_ = 0;
  double time_ = 0;
  Rect view_{-1e9f, -1e9f, 1e9f, 1e9f};
};

}  // namespace eng
