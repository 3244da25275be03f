#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/behaviour.hpp"
#include "engine/cpu_time.hpp"
#include "platform/png_codec.hpp"

namespace eng {

Engine::Engine(plat::Platform& platform, Registry registry, EngineOptions options, Trace& trace)
    : record_(platform),
      platform_(record_),
      registry_(std::move(registry)),
      options_(std::move(options)),
      trace_(trace),
      resources_(
          record_,
          [&] {
            std::vector<std::string> roots{options_.assets};
            roots.insert(roots.end(), options_.extra_roots.begin(), options_.extra_roots.end());
            return roots;
          }(),
          jobs_),
      world_(resources_),
      sequences_(clock_) {
  index_.add_directory(options_.assets + "/scenes");
  for (const auto& dir : options_.extra_roots) index_.add_directory(dir + "/scenes");
  start_time_ = options_.clock ? *options_.clock : system_local_time();

  world_.hooks.play_once = [this](Obj player, const Clip* clip) {
    SoundPlayer& p = *player.get()->sound;
    if (!clip) {
      problem("sound player " + player.name() + " was asked to play a missing clip");
      return;
    }
    trace_.emit("sound", {{"clip", clip->path}, {"player", player.name()}, {"muted", p.muted}});
    platform_.play_once(clip->sound, p.id, p.muted ? 0.0f : p.volume);
  };
  world_.hooks.sound_changed = [this](Obj player) {
    const SoundPlayer& p = *player.get()->sound;
    platform_.set_player_volume(p.id, p.muted ? 0.0f : p.volume);
  };
  // A loop would sound on with nothing left to stop it; a one-shot may ring out (a click as its scene goes).
  world_.hooks.player_gone = [this](const SoundPlayer& p) {
    if (p.loop) platform_.stop_player(p.id);
  };
  world_.hooks.anim_started = [this](Obj o, const std::string& clip) {
    trace_.emit("anim", {{"object", o.name()}, {"clip", clip}});
  };
  world_.hooks.anim_event = [this](Obj, const std::string& call) {
    if (script_) script_->call(call);
  };
}

Engine::~Engine() {
  // A picture being written is finished; images decoded ahead are not wanted any more.
  jobs_.stop();
  sequences_.clear();
  script_.reset();
}

// ---- scenes --------------------------------------------------------------------------------------------------

bool Engine::boot(const std::string& first_scene) {
  if (!index_.file_for(first_scene)) return false;
  trace_.set_time(clock_.now(), frame_);
  perform_load(first_scene);
  return scene_ != nullptr;
}

void Engine::load_scene(const std::string& name) { pending_scene_ = name; }

Obj Engine::spawn(const ObjectDef& def, Obj parent, std::vector<std::pair<Obj, const ObjectDef*>>& created) {
  Obj root = world_.instantiate(def, parent);
  // Pair each new object with its description, in scene order.
  std::vector<std::pair<Obj, const ObjectDef*>> stack{{root, &def}};
  while (!stack.empty()) {
    auto [o, d] = stack.back();
    stack.pop_back();
    created.emplace_back(o, d);
    for (int i = static_cast<int>(d->children.size()) - 1; i >= 0; --i)
      stack.emplace_back(o.child(i), &d->children[i]);
  }
  return root;
}

void Engine::bring_to_life(const std::vector<std::pair<Obj, const ObjectDef*>>& created) {
  for (const auto& [o, d] : created) {
    for (const auto& name : d->behaviours) {
      auto factory = registry_.behaviours.find(name);
      if (factory == registry_.behaviours.end()) {
        problem("unknown behaviour " + name + " on " + d->name);
        continue;
      }
      auto b = factory->second();
      b->engine = this;
      b->self = o;
      Behaviour* raw = b.get();
      o.get()->behaviours.push_back(std::move(b));
      raw->start();
    }
  }
  // Objects that removed themselves at their start (a second music object) never make a sound.
  for (const auto& [o, d] : created) {
    Object* obj = o.get();
    if (!obj || obj->removing) continue;
    if (d->anim && !d->anim->autoplay.empty()) o.play_anim(d->anim->autoplay, 1);
    // Scenery is in its pose from its first frame.
    if (obj->ambient) world_.pose_ambient(o.id());
    if (d->sound && d->sound->play && obj->sound && obj->sound->clip) {
      const SoundPlayer& p = *obj->sound;
      trace_.emit("sound", {{"clip", p.clip->path}, {"player", obj->name}, {"muted", p.muted}});
      if (p.loop) platform_.play_loop(p.clip->sound, p.id, p.muted ? 0.0f : p.volume);
      else platform_.play_once(p.clip->sound, p.id, p.muted ? 0.0f : p.volume);
    }
  }
}

const SceneFile* Engine::scene_file(const std::string& name) {
  const auto file = index_.file_for(name);
  if (!file) {
    problem("no scene named " + name);
    return nullptr;
  }
  auto cached = scene_cache_.find(*file);
  if (cached == scene_cache_.end()) {
    std::string error;
    auto parsed = read_scene_file(*file, error);
    if (!parsed) {
      problem(error);
      return nullptr;
    }
    cached = scene_cache_.emplace(*file, std::make_unique<SceneFile>(std::move(*parsed))).first;
  }
  return cached->second.get();
}

namespace {

void collect_sprite_paths(const ObjectDef& def, std::vector<std::string>& out) {
  if (def.sprite && !def.sprite->path.empty()) out.push_back(def.sprite->path);
  if (def.anim) {
    for (const auto& [name, clip] : def.anim->clips)
      for (const AnimTrack& track : clip->tracks)
        if (track.prop == AnimProp::Sprite)
          for (const AnimKey& key : track.keys) out.push_back(key.text);
  }
  for (const ObjectDef& child : def.children) collect_sprite_paths(child, out);
}

}  // namespace

void Engine::prefetch_scene(const std::string& name) {
  const SceneFile* next = scene_file(name);
  if (!next) return;
  std::vector<std::string> paths;
  for (const ObjectDef& def : next->objects) collect_sprite_paths(def, paths);
  for (const auto& [name, def] : next->templates) collect_sprite_paths(def, paths);
  resources_.prefetch(paths);
}

void Engine::prefetch_sprites(const std::vector<std::string>& paths_or_folders) {
  std::vector<std::string> paths;
  for (const std::string& entry : paths_or_folders) {
    if (entry.ends_with('/')) {
      const auto in_folder = resources_.sprites_in(entry);
      paths.insert(paths.end(), in_folder.begin(), in_folder.end());
    } else {
      paths.push_back(entry);
    }
  }
  resources_.prefetch(paths);
}

void Engine::perform_load(const std::string& name) {
  const SceneFile* next = scene_file(name);
  if (!next) return;
  // Textures are drawn at the screen's density: its pixels per world unit over the art's.
  resources_.set_scale(static_cast<float>(screen_size().h) / (2 * kHalfHeight) / Resources::kPixelsPerUnit);
  // The old scene goes first: its sequences, its script, its objects; only the kept objects stay.
  sequences_.clear();
  script_.reset();
  world_.clear_scene();
  release_composites(false);
  scene_ = next;
  scene_name_ = scene_->name;
  // Textures are held by the scene: what the new one, its script's requests ahead and the kept objects want.
  resources_.begin_scene();
  for (ObjectId id : world_.scene_order()) want_sprites_of(*world_.get(id));

  std::vector<std::pair<Obj, const ObjectDef*>> created;
  set_world_view();
  for (const auto& def : scene_->objects) spawn(def, {}, created);
  trace_.emit("scene", {{"name", scene_name_}, {"requested", name}});
  bring_to_life(created);

  if (!scene_->script.empty()) {
    auto factory = registry_.scripts.find(scene_->script);
    if (factory == registry_.scripts.end()) {
      problem("unknown scene script " + scene_->script);
      return;
    }
    script_ = factory->second();
    script_->engine = this;
    SceneScript::Fields fields;
    script_->declare_fields(fields);
    for (const auto& [field, value] : scene_->fields) {
      if (!value.empty() && value[0] == '@') {
        auto slot = fields.templates.find(field);
        auto templ = scene_->templates.find(value.substr(1));
        if (slot == fields.templates.end() || templ == scene_->templates.end()) {
          problem(scene_name_ + ": cannot assign " + value + " to field " + field);
          continue;
        }
        *slot->second = &templ->second;
      } else {
        auto slot = fields.objects.find(field);
        Obj target = world_.find_path(value);
        if (slot == fields.objects.end() || !target) {
          problem(scene_name_ + ": cannot assign " + value + " to field " + field);
          continue;
        }
        *slot->second = target;
      }
    }
    script_->scene_start();
  }
  // Its animations' pictures and the templates its script clones, decoded ahead as the objects are.
  std::vector<std::string> paths;
  for (const ObjectDef& def : scene_->objects) collect_sprite_paths(def, paths);
  for (const auto& [templ_name, def] : scene_->templates) collect_sprite_paths(def, paths);
  resources_.prefetch(paths);
  resources_.release_unwanted();
  log_resource_problems();
}

void Engine::set_world_view() {
  const plat::Size s = screen_size();
  const float half_w = s.h > 0 ? kHalfHeight * static_cast<float>(s.w) / static_cast<float>(s.h) : kHalfHeight;
  world_.set_view({-half_w, -kHalfHeight, half_w, kHalfHeight});
}

void Engine::want_sprites_of(const Object& o) {
  if (o.sprite && o.sprite->sprite) resources_.want(*o.sprite->sprite);
  for (const auto& [clip_name, clip] : o.clips)
    for (const AnimTrack& track : clip->tracks)
      if (track.prop == AnimProp::Sprite)
        for (const AnimKey& key : track.keys) resources_.sprite(key.text);
}

void Engine::log_resource_problems() {
  for (const std::string& text : resources_.take_new_problems()) problem(text);
}

Obj Engine::clone(const ObjectDef* templ, Vec3 position, Vec3 rotation) {
  if (!templ) {
    problem("clone of a template that the scene did not assign");
    return {};
  }
  ObjectDef def = *templ;
  def.pos = position;
  def.rot = rotation;
  std::vector<std::pair<Obj, const ObjectDef*>> created;
  Obj o = spawn(def, {}, created);
  bring_to_life(created);
  return o;
}

const Sprite* Engine::load_sprite(const std::string& path) {
  const Sprite* s = resources_.sprite(path);
  log_resource_problems();
  return s;
}

const Clip* Engine::load_clip(const std::string& path) {
  const Clip* c = resources_.clip(path);
  log_resource_problems();
  return c;
}

// ---- frame ---------------------------------------------------------------------------------------------------

bool Engine::step(const plat::FrameInput& in) {
  if (quit_) return false;
  if (in.quit_requested) {
    quit();
    return false;
  }
  if (in.paused) return true;
  ++frame_;
  const double dt = options_.fixed_step > 0 ? options_.fixed_step : in.dt;
  // On the fixed step, time is the frame count times the step, so it never drifts.
  clock_.set(options_.fixed_step > 0 ? static_cast<double>(frame_) * options_.fixed_step : clock_.now() + dt, frame_);
  world_.set_frame(frame_);
  trace_.set_time(clock_.now(), frame_);
  // Between frames: what background work finished (a written picture, decoded images).
  jobs_.deliver();
  resources_.make_prefetched_textures(options_.texture_budget_ms);
  if (frame_begin) frame_begin();
  input_ = {in.pointer_pressed, in.pointer_x, in.pointer_y, in.back_held};
  // A card over the game takes a tap or Back first (Back closes an ad, as on a phone); a Back that closed one is
  // kept from the game until it is let go.
  if (!in.back_held) back_swallowed_ = false;
  if ((in.pointer_pressed || (in.back_held && !back_swallowed_)) && overlay_input && overlay_input(in)) {
    input_.pointer_pressed = false;
    if (in.back_held) back_swallowed_ = true;
  }
  if (back_swallowed_) input_.back_held = false;

  if (script_) script_->update();
  set_world_view();
  // Tweens and clips move before the sequences resume, so a tween ends on its target in the frame its time is up.
  world_.advance(dt);
  sequences_.run_due();
  world_.flush_removals();
  log_resource_problems();
  const bool draws = !quit_ && platform_.draws_every_frame();
  // A picture shows the scene as this frame ends, before a scene change and without the overlays.
  bool scene_drawn = false;
  if (!captures_.empty()) {
    render(false);
    scene_drawn = true;
    finish_captures();
  }
  double load_start = -1;
  if (pending_scene_) {
    const std::string next = *pending_scene_;
    pending_scene_.reset();
    load_start = thread_cpu_ms();
    perform_load(next);
    scene_drawn = false;
  }
  still_ = false;
  if (draws && (scene_drawn || options_.draw_unchanged_frames)) {
    if (!scene_drawn) render(false);
    render_overlays();
    platform_.present();
    record_.forget();
  } else if (draws) {
    record_.begin_frame();
    render(false);
    render_overlays();
    if (record_.end_frame(in.redraw)) platform_.present();
    else still_ = true;
  }
  if (load_start >= 0) {
    timings_.load_ms = thread_cpu_ms() - load_start;
    ++timings_.loads;
  }
  if (options_.settle_background_work) jobs_.settle_urgent();
  log_resource_problems();
  return !quit_;
}

double Engine::quiet_for() {
  if (!still_ || quit_ || pending_scene_ || !captures_.empty() || input_.back_held) return 0;
  if (jobs_.pending() || resources_.pending() > 0 || world_.animating()) return 0;
  double until = sequences_.next_wake();
  // The toast goes in the first frame after its time.
  if (!toast_text_.empty() && clock_.now() <= toast_until_) until = std::min(until, toast_until_ + 1e-3);
  return std::max(0.0, until - clock_.now());
}

// ---- camera --------------------------------------------------------------------------------------------------

Vec3 Engine::screen_to_world(float px, float py) const {
  const plat::Size s = screen_size();
  const float units_per_pixel = 2 * kHalfHeight / static_cast<float>(s.h);
  return {(px - s.w * 0.5f) * units_per_pixel, (s.h * 0.5f - py) * units_per_pixel, 0};
}

Engine::Ray Engine::screen_ray(float px, float py) const {
  Vec3 o = screen_to_world(px, py);
  o.z = -10;
  return {o, {0, 0, 1}};
}

Vec2 Engine::world_to_screen(Vec3 p) const {
  const plat::Size s = screen_size();
  const float pixels_per_unit = static_cast<float>(s.h) / (2 * kHalfHeight);
  return {s.w * 0.5f + p.x * pixels_per_unit, s.h * 0.5f - p.y * pixels_per_unit};
}

// ---- drawing -------------------------------------------------------------------------------------------------

void Engine::render_overlays() {
  if (overlay) overlay(platform_);
  draw_toast();
}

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

void Engine::draw_sprite(const Sprite& sprite, const plat::Quad& q) {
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

bool Engine::screen_quad(ObjectId id, plat::Quad& q) {
  const Object& o = *world_.get(id);
  if (o.sprite->alpha <= 0) return false;
  float x[4], y[4];
  if (!sprite_corners(o, world_.world_transform(id), x, y)) return false;
  const plat::Size s = screen_size();
  const float ppu = static_cast<float>(s.h) / (2 * kHalfHeight);
  for (int i = 0; i < 4; ++i) {
    q.x[i] = s.w * 0.5f + x[i] * ppu;
    q.y[i] = s.h * 0.5f - y[i] * ppu;
  }
  q.alpha = std::clamp(o.sprite->alpha, 0.0f, 1.0f);
  return on_screen(q, s);
}

std::vector<Engine::ScreenSprite> Engine::screen_sprites() {
  std::vector<ScreenSprite> out;
  for (ObjectId id : world_.draw_list()) {
    plat::Quad q;
    if (screen_quad(id, q)) out.push_back({world_.get(id)->sprite->sprite, q});
  }
  return out;
}

ObjectId Engine::flatten_group(ObjectId id) {
  for (ObjectId at = id; Object* o = world_.get(at); at = o->parent) {
    if (o->flatten) return at;
  }
  return {};
}

bool Engine::draw_group(ObjectId group, const std::vector<ObjectId>& order,
                        const std::vector<ObjectId>& groups) {
  // The parts in the group's own space, in draw order; a part turned against the group is not flattened.
  struct Part {
    const Sprite* sprite;
    float x[4], y[4];
    float alpha;
  };
  std::vector<Part> parts;
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!(groups[i] == group)) continue;
    const Object& o = *world_.get(order[i]);
    const World::Transform t = world_.transform_in(order[i], group);
    if (std::abs(t.rotz) > 1e-4f) return false;
    Part p{o.sprite->sprite, {}, {}, std::clamp(o.sprite->alpha, 0.0f, 1.0f)};
    if (p.alpha <= 0 || !sprite_corners(o, t, p.x, p.y)) continue;
    for (int k = 0; k < 4; ++k) {
      min_x = std::min(min_x, p.x[k]);
      max_x = std::max(max_x, p.x[k]);
      min_y = std::min(min_y, p.y[k]);
      max_y = std::max(max_y, p.y[k]);
    }
    parts.push_back(p);
  }
  if (parts.empty()) return true;
  const World::Transform tg = world_.world_transform(group);
  const plat::Size s = screen_size();
  const float ppu = static_cast<float>(s.h) / (2 * kHalfHeight);
  // The picture at the group's largest scale on the screen, so that it is never drawn larger than it is.
  const float scale = std::max(std::abs(tg.scale.x), std::abs(tg.scale.y));
  if (scale < 1e-6f) return true;
  const float px = ppu * scale;
  const int w = int(std::ceil((max_x - min_x) * px)), h = int(std::ceil((max_y - min_y) * px));
  if (w <= 0 || h <= 0) return true;
  if (w > 4096 || h > 4096) return false;

  auto found = std::find_if(composites_.begin(), composites_.end(), [&](const Composite& c) { return c.group == group; });
  if (found == composites_.end()) found = composites_.insert(composites_.end(), Composite{group});
  Composite& c = *found;
  c.used = true;
  std::vector<const Sprite*> sprites;
  std::vector<float> key{float(w), float(h), min_x, max_y, px};
  for (const Part& p : parts) {
    sprites.push_back(p.sprite);
    key.insert(key.end(), p.x, p.x + 4);
    key.insert(key.end(), p.y, p.y + 4);
    key.push_back(p.alpha);
  }
  if (c.texture == 0 || c.sprites != sprites || c.key != key) {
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
    for (const Part& p : parts) {
      plat::Quad q;
      for (int k = 0; k < 4; ++k) {
        q.x[k] = (p.x[k] - min_x) * px;
        q.y[k] = (max_y - p.y[k]) * px;
      }
      q.alpha = p.alpha;
      draw_sprite(*p.sprite, q);
    }
    platform_.end_target();
    c.sprites = std::move(sprites);
    c.key = std::move(key);
  }
  // The picture's corners go where the group puts them.
  const float lx[4] = {min_x, max_x, max_x, min_x}, ly[4] = {max_y, max_y, min_y, min_y};
  const float cs = std::cos(radians(tg.rotz)), sn = std::sin(radians(tg.rotz));
  plat::Quad q;
  for (int k = 0; k < 4; ++k) {
    const float x = lx[k] * tg.scale.x, y = ly[k] * tg.scale.y;
    q.x[k] = s.w * 0.5f + (tg.pos.x + x * cs - y * sn) * ppu;
    q.y[k] = s.h * 0.5f - (tg.pos.y + x * sn + y * cs) * ppu;
  }
  if (on_screen(q, s)) platform_.draw_quad(c.texture, q);
  return true;
}

void Engine::release_composites(bool unused_only) {
  std::erase_if(composites_, [&](const Composite& c) {
    if (unused_only && c.used) return false;
    platform_.release_texture(c.texture);
    return true;
  });
  for (Composite& c : composites_) c.used = false;
}

void Engine::render(bool overlays) {
  platform_.begin_draw(scene_ ? scene_->clear : plat::Rgba{});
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
      if (draw_group(g, order, groups)) {
        drawn.push_back(g);
        continue;
      }
      unflattened.push_back(g);
    }
    plat::Quad q;
    if (screen_quad(order[i], q)) draw_sprite(*world_.get(order[i])->sprite->sprite, q);
  }
  release_composites(true);
  if (overlays) render_overlays();
}

float Engine::toast_place(float x, float w, float h) {
  const plat::Size s = screen_size();
  const float ppu = static_cast<float>(s.h) / (2 * kHalfHeight);
  // What a finger can tap, in screen pixels.
  std::vector<Rect> buttons;
  for (ObjectId id : world_.scene_order()) {
    const Obj o = world_.handle(id);
    if (!o.get()->collider || !world_.active_in_hierarchy(id)) continue;
    const Rect r = world_.collider_rect(o);
    buttons.push_back({s.w * 0.5f + r.x0 * ppu, s.h * 0.5f - r.y1 * ppu, s.w * 0.5f + r.x1 * ppu, s.h * 0.5f - r.y0 * ppu});
  }
  const auto clear = [&](float y) {
    for (const Rect& b : buttons)
      if (b.x1 > x && b.x0 < x + w && b.y1 > y && b.y0 < y + h) return false;
    return true;
  };
  // Its usual place near the bottom, or the nearest band above or below that covers no button.
  const float home = s.h * 0.86f, step = s.h * 0.01f;
  for (int k = 0; k < 100; ++k) {
    for (const float y : {home - k * step, home + k * step}) {
      if (y < s.h * 0.02f || y + h > s.h * 0.98f) continue;
      if (clear(y)) return y;
    }
  }
  return home;
}

void Engine::draw_toast() {
  if (toast_text_.empty() || clock_.now() > toast_until_) return;
  const plat::Size s = screen_size();
  const float h = s.h * 0.06f;
  const float w = std::min(s.w * 0.9f, h * 0.32f * static_cast<float>(toast_text_.size()) + h);
  const float x = (s.w - w) / 2;
  // The toast keeps off the buttons; when they move under it (they come back after a picture), it glides aside.
  const float target = toast_place(x, w, h);
  const double now = clock_.now();
  if (toast_y_ < 0) toast_y_ = target;
  else toast_y_ += (target - toast_y_) * (1 - static_cast<float>(std::exp(-(now - toast_drawn_at_) * 14)));
  toast_drawn_at_ = now;
  const float y = toast_y_;
  platform_.fill_rect(x, y, w, h, {45, 42, 110, 220});
  platform_.draw_text(toast_text_, s.w / 2.0f, y + h / 2, h * 0.5f, {255, 255, 255, 255});
}

plat::ImageRgb Engine::capture_screen() {
  render(false);
  return platform_.read_pixels();
}

plat::ImageRgb Engine::screenshot() {
  render(true);
  return platform_.read_pixels();
}

// ---- services ------------------------------------------------------------------------------------------------

void Engine::log(const std::string& text) {
  trace_.emit("log", {{"text", text}});
  if (console) console(text, false);
}

void Engine::problem(const std::string& text) {
  trace_.emit("log", {{"text", text}});
  if (console) console(text, true);
}

void Engine::toast(const std::string& text, double seconds) {
  toast_text_ = text;
  toast_until_ = clock_.now() + seconds;
  toast_y_ = -1;
  trace_.emit("toast", {{"text", text}});
}

void Engine::open_url(const std::string& address) {
  trace_.emit("url", {{"address", address}});
  platform_.open_url(address);
}

void Engine::quit() {
  if (quit_) return;
  quit_ = true;
  trace_.emit("quit");
  platform_.quit();
}

LocalTime Engine::local_time() const {
  if (options_.clock) return add_seconds(start_time_, clock_.now());
  return system_local_time();
}

void Engine::save_screen(const std::string& stem, std::function<void(const SaveResult&)> done) {
  captures_.push_back({stem, std::move(done)});
}

void Engine::finish_captures() {
  // The frame's own drawing is not the picture's cost.
  platform_.flush_drawing();
  const double start = thread_cpu_ms();
  std::erase_if(captures_, [this](CaptureRequest& request) {
    return platform_.save_picture(request.stem + ".png", [this, stem = request.stem, done = request.done](
                                                             const plat::Platform::PictureSaved& saved) {
      if (saved.ok) trace_.emit("file", {{"path", saved.path}, {"bytes", saved.bytes}});
      else trace_.emit("file_error", {{"path", saved.path}, {"error", saved.error}});
      if (done) done(SaveResult{saved.ok, saved.path, saved.error});
    });
  });
  // One copy of the frame on this thread; packing, encoding and writing on the background one.
  if (captures_.empty()) {
    timings_.capture_ms = thread_cpu_ms() - start;
    ++timings_.captures;
    return;
  }
  auto grab = std::make_shared<std::function<plat::ImageRgb()>>(platform_.grab_pixels());
  auto image = std::make_shared<std::optional<plat::ImageRgb>>();
  auto once = std::make_shared<std::once_flag>();
  const std::string folder = data_dir();
  for (CaptureRequest& request : std::exchange(captures_, {})) {
    jobs_.post(
        [this, grab, image, once, folder, stem = request.stem, done = std::move(request.done), ops = file_ops] {
          std::call_once(*once, [&] { *image = (*grab)(); });
          const std::vector<std::uint8_t> png = plat::encode_png(**image);
          SaveResult result;
          if (png.empty()) result.error = "encode: the image could not be encoded as PNG";
          else result = save_new_file(folder, stem, ".png", png, ops);
          return BackgroundJobs::Then([this, result, folder, stem, done, bytes = png.size()] {
            if (result.ok) trace_.emit("file", {{"path", result.path}, {"bytes", bytes}});
            else trace_.emit("file_error", {{"path", folder + "/" + stem + ".png"}, {"error", result.error}});
            if (done) done(result);
          });
        },
        BackgroundJobs::Priority::Urgent);
  }
  timings_.capture_ms = thread_cpu_ms() - start;
  ++timings_.captures;
}

std::string Engine::data_dir() const {
  return options_.data_dir.empty() ? platform_.data_dir() : options_.data_dir;
}

}  // namespace eng
