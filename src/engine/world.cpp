/*
 * Keeps a scene's objects in reusable slots and runs their hierarchy, transforms, hit tests,
 * tweens and keyframe clips. Code outside holds Obj and Motion handles, which look their slot up
 * again on each call and fall back to a default or do nothing once the object is gone. Obj setters
 * write local values into the slot or queue tweens and clips; advance() then moves these on by one
 * time step, parents before children. Removal takes two steps: remove() only marks, and
 * flush_removals() destroys the marked trees. Sound and clip events leave through the hooks.
 */
#include "engine/world.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/behaviour.hpp"
#include "engine/scene_path.hpp"

namespace eng {

Object::Object() = default;
Object::~Object() = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(Object&&) noexcept = default;

namespace {
// Obj::name() returns a reference, so a dead handle needs a string that outlives the call.
const std::string kNoName;

// A box over the sprite as it is drawn about its pivot.
Collider fitted_collider(const SpriteDisplay& d) {
  const float w = d.sprite->width, h = d.sprite->height;
  // The offset runs from the pivot to the sprite's middle: a 100 by 40 sprite with pivot (0.5, 0)
  // gets offset (0, 20).
  return {{w, h}, {(0.5f - d.pivot.x) * w, (0.5f - d.pivot.y) * h}};
}

// Turns counterclockwise and leaves z alone: (1, 0) by 90 degrees gives (0, 1). The early return
// keeps unrotated positions free of rounding.
Vec3 rotate_z(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

// ---- World -------------------------------------------------------------------------------------------------

Object* World::get(ObjectId id) {
  // An id kept from before its slot was freed carries an older generation, so it finds nothing
  // even when the slot holds a new object.
  if (id.index >= slots_.size() || !used_[id.index] || generations_[id.index] != id.generation) return nullptr;
  return &slots_[id.index];
}

// Takes the most recently freed slot, or grows the three parallel vectors together. The generation
// is left as destroy_tree() raised it, which is what tells the new object from the old.
ObjectId World::allocate() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    generations_.push_back(0);
    used_.push_back(false);
  }
  used_[index] = true;
  slots_[index] = Object{};
  return ObjectId{index, generations_[index]};
}

Obj World::instantiate(const ObjectDef& def, Obj parent) {
  const ObjectId id = allocate();
  {
    Object& o = slots_[id.index];
    o.name = def.name;
    o.active_self = def.active;
    o.flatten = def.flatten;
    o.pos = def.pos;
    o.rot = def.rot;
    o.scale = def.scale;
    if (def.sprite) {
      o.sprite = SpriteDisplay{resources_.sprite(def.sprite->path), def.sprite->order, def.sprite->alpha,
                               def.sprite->pivot};
    }
    if (def.collider) {
      Collider c{def.collider->size, def.collider->offset};
      // A fitted box replaces the given size only when the sprite was found; otherwise the size
      // and offset of the definition stand.
      if (def.collider->fit && o.sprite && o.sprite->sprite) c = fitted_collider(*o.sprite);
      o.collider = c;
    }
    if (def.sound) {
      SoundPlayer p;
      p.clip = def.sound->clip.empty() ? nullptr : resources_.clip(def.sound->clip);
      p.loop = def.sound->loop;
      p.volume = def.sound->volume;
      p.muted = def.sound->mute;
      // Past two billion players the numbers start again, long after the first ones have gone quiet.
      last_player_ = last_player_ == INT_MAX ? 1 : last_player_ + 1;
      p.id = last_player_;
      o.sound = p;
    }
    if (def.anim) {
      o.clips = def.anim->clips;
      if (!def.anim->ambient.empty()) o.ambient = def.anim->clips.at(def.anim->ambient);
    }
  }
  // An empty or dead parent handle makes the object a root.
  if (Object* p = parent.get()) {
    slots_[id.index].parent = parent.id();
    p->children.push_back(id);
  } else {
    roots_.push_back(id);
  }
  // The object is linked in before its children are made, so each recursive call finds its parent
  // by handle. Children keep the definition's order, which child(index) and the clips' track paths
  // count on.
  for (const auto& child : def.children) instantiate(child, Obj(this, id));
  return Obj(this, id);
}

// Depth first, each parent before its children. With active_only an inactive object hides its
// whole subtree, so what comes out is active in the hierarchy.
void World::walk(ObjectId id, bool active_only, std::vector<ObjectId>& out) {
  Object* o = get(id);
  if (!o || (active_only && !o->active_self)) return;
  out.push_back(id);
  for (ObjectId c : o->children) walk(c, active_only, out);
}

std::vector<ObjectId> World::scene_order() {
  std::vector<ObjectId> out;
  for (ObjectId r : roots_) walk(r, false, out);
  return out;
}

// Sees active objects only; among equal names the first in scene order wins.
Obj World::find(const std::string& name) {
  std::vector<ObjectId> order;
  for (ObjectId r : roots_) walk(r, true, order);
  for (ObjectId id : order)
    if (slots_[id.index].name == name) return Obj(this, id);
  return {};
}

// Unlike find(), this also reaches inactive objects: the first inactive match is kept and returned
// when no active object has the name.
Obj World::find_path(const std::string& path) {
  const auto named = [this](std::string_view name) {
    Obj found;
    for (ObjectId id : scene_order())
      if (slots_[id.index].name == name) {
        // Prefer an active one, as the game's own find does.
        if (active_in_hierarchy(id)) return Obj(this, id);
        if (!found) found = Obj(this, id);
      }
    return found;
  };
  return resolve_scene_path<Obj>(path, named, [](Obj o, int index) { return o.child(index); });
}

bool World::active_in_hierarchy(ObjectId id) {
  for (Object* o = get(id); o; o = get(o->parent))
    if (!o->active_self) return false;
  // For a dead id the loop above never runs, so this lookup is what makes the answer false.
  return get(id) != nullptr;
}

World::Transform World::world_transform(ObjectId id) { return transform_in(id, {}); }

// Position, rotation and scale of an object as seen from `ancestor`, whose own transform is left
// out. If `ancestor` is not above the object, the climb goes on to the root and the result is in
// world space.
World::Transform World::transform_in(ObjectId id, ObjectId ancestor) {
  Object* o = get(id);
  if (!o || (ancestor == id && get(ancestor))) return {{}, 0, {1, 1, 1}};
  Transform t{o->pos, o->rot.z, o->scale};
  for (ObjectId pid = o->parent; Object* p = get(pid); pid = p->parent) {
    if (pid == ancestor) break;
    // Scale, then rotate, then move, one parent at a time. A child at (1, 0) under a parent at
    // (10, 0) with scale 2 and 90 degrees goes to (2, 0), (0, 2), then (10, 2). Scales multiply
    // axis by axis, whatever the rotation.
    const Vec3 scaled{t.pos.x * p->scale.x, t.pos.y * p->scale.y, t.pos.z * p->scale.z};
    t.pos = p->pos + rotate_z(scaled, p->rot.z);
    t.rotz += p->rot.z;
    t.scale = {t.scale.x * p->scale.x, t.scale.y * p->scale.y, t.scale.z * p->scale.z};
  }
  return t;
}

// The box stays aligned to the axes: rotation moves its centre but does not turn it. Without a
// collider the result is a default Rect.
Rect World::collider_rect(Obj obj) {
  Object* o = obj.get();
  if (!o || !o->collider) return {};
  const Transform t = world_transform(obj.id());
  const float cx = t.pos.x + o->collider->offset.x * t.scale.x;
  const float cy = t.pos.y + o->collider->offset.y * t.scale.y;
  // Mirrored objects have a negative scale; the absolute value keeps x0 <= x1. Size 4 at scale -2
  // gives a half width of 4.
  const float hw = std::abs(o->collider->size.x * t.scale.x) / 2, hh = std::abs(o->collider->size.y * t.scale.y) / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

std::vector<ObjectId> World::draw_list() {
  std::vector<ObjectId> order;
  for (ObjectId r : roots_) walk(r, true, order);
  std::erase_if(order, [&](ObjectId id) { return !slots_[id.index].sprite || !slots_[id.index].sprite->sprite; });
  // The stable sort leaves sprites of equal order in scene order, so later ones are drawn over
  // earlier ones.
  std::stable_sort(order.begin(), order.end(), [&](ObjectId a, ObjectId b) {
    return slots_[a.index].sprite->order < slots_[b.index].sprite->order;
  });
  return order;
}

Obj World::point_test(float x, float y) {
  std::vector<ObjectId> order;
  for (ObjectId r : roots_) walk(r, true, order);
  std::stable_sort(order.begin(), order.end(), [&](ObjectId a, ObjectId b) {
    return Obj(this, a).sort_order() < Obj(this, b).sort_order();
  });
  // Going backwards through the drawing order finds the topmost collider first. An object without
  // a sprite takes part with order 0.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Obj o(this, *it);
    if (o.get()->collider && collider_rect(o).contains(x, y)) return o;
  }
  return {};
}

// The object stays alive and can still be found until flush_removals(). The flag keeps it from
// being queued twice.
void World::mark_removed(ObjectId id) {
  if (Object* o = get(id); o && !o->removing) {
    o->removing = true;
    removals_.push_back(id);
  }
}

void World::destroy_tree(ObjectId id) {
  Object* o = get(id);
  if (!o) return;
  // A copy, because each child takes itself out of this object's list as it is destroyed.
  const auto children = o->children;
  for (ObjectId c : children) destroy_tree(c);
  o = get(id);
  // The hook must run before the slot is reset, while the player's data is still there.
  if (o->sound && hooks.player_gone) hooks.player_gone(*o->sound);
  if (Object* p = get(o->parent)) std::erase(p->children, id);
  std::erase(roots_, id);
  slots_[id.index] = Object{};
  used_[id.index] = false;
  // From here on every id of the old object is stale, so the slot can be given out again.
  ++generations_[id.index];
  free_.push_back(id.index);
}

void World::flush_removals() {
  // The list is moved out first, so anything marked by a hook during the loop waits for the next
  // flush. A child already destroyed along with its parent is skipped by destroy_tree().
  auto pending = std::move(removals_);
  removals_.clear();
  for (ObjectId id : pending) destroy_tree(id);
}

void World::clear_scene() {
  removals_.clear();
  // Copied because destroy_tree() edits roots_. A root marked by keep_across_loads() stays with
  // its whole subtree.
  const auto roots = roots_;
  for (ObjectId r : roots)
    if (Object* o = get(r); o && !o->survives) destroy_tree(r);
}

// ---- animation and tweens -------------------------------------------------------------------------------

namespace {

// For values that jump instead of blending: the last key at or before t, or the first key when t
// is earlier. With keys at 0, 0.5 and 1, t = 0.7 gives the one at 0.5. The list must not be empty.
const AnimKey* step_key(const std::vector<AnimKey>& keys, float t) {
  const AnimKey* found = &keys.front();
  for (const auto& k : keys)
    if (k.t <= t + 1e-6f) found = &k;
  return found;
}

// Holds the first and last values outside the keys and blends between neighbours inside them. The
// easing is that of the key being approached. With linear easing, keys 10 at 0 s and 20 at 2 s
// give 12.5 at 0.5 s.
float sample(const std::vector<AnimKey>& keys, float t) {
  if (t <= keys.front().t) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].t) {
      const AnimKey& a = keys[i - 1];
      const AnimKey& b = keys[i];
      // The divisor is positive even when keys share a time: t has reached a.t and is still below
      // b.t.
      float u = (t - a.t) / (b.t - a.t);
      u = eased(b.ease, u);
      return lerp(a.value, b.value, u);
    }
  }
  return keys.back().value;
}

}  // namespace

// Each track finds its object by child indices from the root; an empty path means the root itself.
// A track whose child does not exist is skipped, and the others still apply. Values are local, not
// world.
void World::apply_pose(Object& root, const AnimClip& clip, float t) {
  for (const auto& track : clip.tracks) {
    if (track.keys.empty()) continue;
    Object* o = &root;
    for (int index : track.path) {
      o = (index >= 0 && index < static_cast<int>(o->children.size())) ? get(o->children[index]) : nullptr;
      if (!o) break;
    }
    if (!o) continue;
    switch (track.prop) {
      case AnimProp::x: o->pos.x = sample(track.keys, t); break;
      case AnimProp::y: o->pos.y = sample(track.keys, t); break;
      case AnimProp::z: o->pos.z = sample(track.keys, t); break;
      case AnimProp::rot: o->rot.z = sample(track.keys, t); break;
      case AnimProp::scale_x: o->scale.x = sample(track.keys, t); break;
      case AnimProp::scale_y: o->scale.y = sample(track.keys, t); break;
      case AnimProp::scale: o->scale.x = o->scale.y = sample(track.keys, t); break;
      case AnimProp::alpha:
        if (o->sprite) o->sprite->alpha = sample(track.keys, t);
        break;
      case AnimProp::active: o->active_self = step_key(track.keys, t)->value > 0.5f; break;
      case AnimProp::sprite:
        if (o->sprite) o->sprite->sprite = resources_.sprite(step_key(track.keys, t)->text);
        break;
    }
  }
}

void World::advance_anim(ObjectId id, Object& o, double dt) {
  AnimState& a = o.anim;
  // play_anim() has already posed the clip at time 0 in its starting frame, so its time begins to
  // run in the next one.
  if (!a.playing || a.created_frame == frame_) return;
  const AnimClip& clip = *a.clip;
  const std::string clip_name = clip.name;
  float from = a.time;
  float to = a.time + static_cast<float>(dt);
  std::vector<std::string> calls;
  // One round per pass touched by this step. For a looping clip of length 1 at 0.9 with dt 0.2,
  // the first round covers 0.9 to 1, the second 0 to 0.1, and the time ends at 0.1.
  while (true) {
    const bool last_pass = a.passes_left == 1;
    const float end = std::min(to, clip.length);
    for (const auto& e : clip.events) {
      // The range leaves out its end so that an event on a step boundary fires once, in the next
      // step. The last pass has no next step, so it includes an event at the very end.
      const bool in_range = e.t >= from && (e.t < end || (last_pass && end >= clip.length && e.t <= end));
      if (in_range) calls.push_back(e.call);
    }
    if (to < clip.length) {
      a.time = to;
      break;
    }
    if (last_pass) {
      a.time = clip.length;
      a.playing = false;
      break;
    }
    // A negative count is never lowered, so the clip repeats until it is replaced.
    if (a.passes_left > 0) --a.passes_left;
    from = 0;
    to -= clip.length;
    // A clip of no length never uses up `to`; without this an endless one would loop here forever.
    if (clip.length <= 0) break;
  }
  apply_pose(o, clip, a.time);
  // Events fire after the pose and the play state are settled, from copied names, so a handler may
  // start another clip on this object.
  for (const auto& call : calls)
    if (hooks.anim_event) hooks.anim_event(Obj(this, id), call);
}

void World::advance_tweens(ObjectId id, Object& o, double dt) {
  for (auto& tw : o.tweens) {
    if (tw.created_frame == frame_) continue;
    tw.elapsed += dt;
    // Rounding in summed steps could leave a tween just short of its end; the slack snaps it to
    // exactly its full time, and so to its target.
    if (tw.elapsed >= tw.time - 1e-7) tw.elapsed = tw.time;
    float u = tw.time > 0 ? static_cast<float>(tw.elapsed / tw.time) : 1;
    u = eased(tw.ease, u);
    Obj obj(this, id);
    switch (tw.kind) {
      case Tween::Kind::x: {
        // The world position is read afresh and only x replaced, so a y tween can run beside this
        // one. The target holds in world space even while a parent moves.
        Vec3 p = obj.position();
        p.x = lerp(tw.from.x, tw.to.x, u);
        obj.set_position(p);
        break;
      }
      case Tween::Kind::y: {
        Vec3 p = obj.position();
        p.y = lerp(tw.from.y, tw.to.y, u);
        obj.set_position(p);
        break;
      }
      case Tween::Kind::scale: get(id)->scale = lerp(tw.from, tw.to, u); break;
    }
  }
  // A zero-length tween counts as elapsed from the moment it is made; the frame check keeps one
  // created in this frame until it has been applied.
  if (Object* again = get(id))
    std::erase_if(again->tweens, [this](const Tween& t) { return t.elapsed >= t.time && t.created_frame != frame_; });
}

bool World::ambient_in_sight(ObjectId id) {
  Object* o = get(id);
  if (!o || !o->ambient || o->ambient->length <= 0 || !active_in_hierarchy(id)) return false;
  // A unit of slack keeps scenery at the screen's edge moving; panels parked far off screen keep still.
  const Vec3 at = world_transform(id).pos;
  return Rect{view_.x0 - 1, view_.y0 - 1, view_.x1 + 1, view_.y1 + 1}.contains(at.x, at.y);
}

bool World::pose_ambient(ObjectId id) {
  if (!ambient_in_sight(id)) return false;
  Object* o = get(id);
  // The pose comes from world time, not from a start time, so clips of equal length stay in step
  // and scenery coming into sight is where it would have been. At 7.5 s a clip of length 2 shows
  // 1.5.
  apply_pose(*o, *o->ambient, static_cast<float>(std::fmod(time_, static_cast<double>(o->ambient->length))));
  return true;
}

void World::advance(double dt) {
  time_ += dt;
  // The ids are a snapshot, and event handlers may remove or switch off objects on the way, hence
  // the fresh lookups before each stage.
  for (ObjectId id : scene_order()) {
    Object* o = get(id);
    if (!o || !active_in_hierarchy(id)) continue;
    if (!o->tweens.empty()) advance_tweens(id, *o, dt);
    // Scenery first, so that a clip a script plays on the same object has the last word.
    if ((o = get(id)) && o->ambient) pose_ambient(id);
    if ((o = get(id)) && o->anim.playing) advance_anim(id, *o, dt);
  }
}

bool World::animating() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    const Object& o = slots_[i];
    if (!used_[i]) continue;
    const ObjectId id{i, generations_[i]};
    // Tweens and clips on inactive objects do not count, since advance() skips them.
    if ((!o.tweens.empty() || o.anim.playing) && active_in_hierarchy(id)) return true;
    if (o.ambient && ambient_in_sight(id)) return true;
  }
  return false;
}

// ---- Obj ---------------------------------------------------------------------------------------------------

Object* Obj::get() const { return world_ ? world_->get(id_) : nullptr; }

const std::string& Obj::name() const {
  Object* o = get();
  return o ? o->name : kNoName;
}
bool Obj::active() const { return world_ && world_->active_in_hierarchy(id_); }
bool Obj::active_self() const {
  Object* o = get();
  return o && o->active_self;
}
void Obj::set_active(bool on) const {
  if (Object* o = get()) o->active_self = on;
}
Obj Obj::parent() const {
  Object* o = get();
  return o ? Obj(world_, o->parent) : Obj{};
}
Obj Obj::child(int index) const {
  Object* o = get();
  if (!o || index < 0 || index >= static_cast<int>(o->children.size())) return {};
  return Obj(world_, o->children[index]);
}
int Obj::child_count() const {
  Object* o = get();
  return o ? static_cast<int>(o->children.size()) : 0;
}

Vec3 Obj::position() const { return get() ? world_->world_transform(id_).pos : Vec3{}; }

void Obj::set_position(Vec3 p) const {
  Object* o = get();
  if (!o) return;
  Obj par = parent();
  if (!par) {
    o->pos = p;
    return;
  }
  const World::Transform pt = world_->world_transform(par.id());
  // Undoes transform_in() in reverse: move, rotate back, then divide by the scale. Under a parent
  // at (10, 0) with scale 2 and 90 degrees, (10, 2) becomes (0, 2), (2, 0), then (1, 0). An axis
  // scaled to zero has no inverse and gets 0.
  Vec3 d = rotate_z(p - pt.pos, -pt.rotz);
  auto divide = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
  o->pos = {divide(d.x, pt.scale.x), divide(d.y, pt.scale.y), divide(d.z, pt.scale.z)};
}

Vec3 Obj::local_position() const {
  Object* o = get();
  return o ? o->pos : Vec3{};
}
void Obj::set_local_position(Vec3 p) const {
  if (Object* o = get()) o->pos = p;
}
Vec3 Obj::local_scale() const {
  Object* o = get();
  return o ? o->scale : Vec3{};
}
void Obj::set_local_scale(Vec3 s) const {
  if (Object* o = get()) o->scale = s;
}
Vec3 Obj::rotation() const {
  Object* o = get();
  return o ? o->rot : Vec3{};
}

const Sprite* Obj::sprite() const {
  Object* o = get();
  return o && o->sprite ? o->sprite->sprite : nullptr;
}
std::string Obj::sprite_name() const {
  const Sprite* s = sprite();
  return s ? s->name : std::string();
}
void Obj::set_sprite(const Sprite* sprite) const {
  Object* o = get();
  if (!o) return;
  // An object without a display gets a default one. A null sprite leaves the display in place, but
  // draw_list() passes it over.
  if (!o->sprite) o->sprite = SpriteDisplay{};
  o->sprite->sprite = sprite;
}
int Obj::sort_order() const {
  Object* o = get();
  return o && o->sprite ? o->sprite->order : 0;
}

bool Obj::has_collider() const {
  Object* o = get();
  return o && o->collider.has_value();
}
void Obj::add_box_collider() const {
  Object* o = get();
  if (!o) return;
  // Fitted once, to the sprite of this moment; a later set_sprite() does not change the box.
  o->collider = o->sprite && o->sprite->sprite ? fitted_collider(*o->sprite) : Collider{};
}

bool Obj::has_sound() const {
  Object* o = get();
  return o && o->sound.has_value();
}
const Clip* Obj::clip() const {
  Object* o = get();
  return o && o->sound ? o->sound->clip : nullptr;
}
void Obj::set_clip(const Clip* clip) const {
  Object* o = get();
  if (o && o->sound) o->sound->clip = clip;
}
void Obj::play_once(const Clip* clip) const {
  Object* o = get();
  if (o && o->sound && world_->hooks.play_once) world_->hooks.play_once(*this, clip);
}
bool Obj::muted() const {
  Object* o = get();
  return o && o->sound && o->sound->muted;
}
void Obj::set_muted(bool muted) const {
  Object* o = get();
  if (!o || !o->sound) return;
  o->sound->muted = muted;
  // Called after the flag is stored, so the hook reads the new state; it runs even when the value
  // was the same.
  if (world_->hooks.sound_changed) world_->hooks.sound_changed(*this);
}

Motion Obj::move_to(const MoveArgs& args) const {
  Object* o = get();
  if (!o) return {};
  const Vec3 p = position();
  // The serial range starts out empty (last below first), so a call with neither axis is done at
  // once. If the last serial was 7, moving both axes covers 8 to 9.
  Motion m{world_, id_, world_->last_serial_ + 1, world_->last_serial_};
  auto add = [&](Tween::Kind kind, Vec3 to) {
    // A new tween replaces the one on the same axis; the older Motion no longer finds its serial
    // there and counts that axis as done.
    std::erase_if(o->tweens, [&](const Tween& t) { return t.kind == kind; });
    o->tweens.push_back(Tween{kind, p, to, args.time, 0, args.ease, world_->frame(), ++world_->last_serial_});
    m.last = world_->last_serial_;
  };
  if (args.x) add(Tween::Kind::x, {*args.x, p.y, p.z});
  if (args.y) add(Tween::Kind::y, {p.x, *args.y, p.z});
  return m;
}

Motion Obj::scale_to(const ScaleArgs& args) const {
  Object* o = get();
  if (!o) return {};
  std::erase_if(o->tweens, [](const Tween& t) { return t.kind == Tween::Kind::scale; });
  const std::uint64_t serial = ++world_->last_serial_;
  o->tweens.push_back(Tween{Tween::Kind::scale, o->scale, args.scale, args.time, 0, args.ease,
                            world_->frame(), serial});
  return {world_, id_, serial, serial};
}

Motion Obj::play_anim(const std::string& clip, int count) const {
  Object* o = get();
  if (!o) return {};
  auto it = o->clips.find(clip);
  if (it == o->clips.end()) return {};
  // -1 asks for the clip's own repeat, where zero or less means endless. Other counts are at least
  // 1, so 0 plays once.
  const int passes = count == -1 ? (it->second->repeat <= 0 ? -1 : it->second->repeat) : std::max(count, 1);
  const std::uint64_t serial = ++world_->last_serial_;
  o->anim = AnimState{it->second, 0, passes, true, world_->frame(), serial};
  // Posed right away, so the object does not show its old pose until the next advance().
  world_->apply_pose(*o, *it->second, 0);
  if (world_->hooks.anim_started) world_->hooks.anim_started(*this, clip);
  return {world_, id_, serial, serial, true};
}

bool Motion::done() const {
  Object* o = world ? world->get(id) : nullptr;
  // A vanished object counts as done, so whoever waits for the motion is not left hanging.
  if (!o) return true;
  // A different serial means another clip has taken over, which ends this motion too.
  if (clip) return !o->anim.playing || o->anim.serial != first;
  for (const Tween& t : o->tweens)
    if (t.serial >= first && t.serial <= last) return false;
  return true;
}

void Obj::keep_across_loads() const {
  Object* o = get();
  if (!o) return;
  // Only a root object can outlive its scene.
  if (Obj p = parent()) {
    // Moved to the roots because clear_scene() checks `survives` only there. The local position,
    // rotation and scale are kept as numbers and now apply without the old parent.
    std::erase(p.get()->children, id_);
    o->parent = {};
    world_->roots_.push_back(id_);
  }
  o->survives = true;
}

void Obj::remove() const {
  if (world_) world_->mark_removed(id_);
}

}  // namespace eng
