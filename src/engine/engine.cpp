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

namespace {
GameHooks no_hooks;
}  // namespace

Engine::Engine(EngineDef def)
    : record_(*def.platform),
      platform_(record_),
      registry_(std::move(def.registry)),
      options_(std::move(def.options)),
      trace_(*def.trace),
      hooks_(def.hooks ? *def.hooks : no_hooks),
      console_(std::move(def.console)),
      jobs_(*def.jobs),
      resources_(
          record_,
          [&] {
            std::vector<std::string> roots{options_.assets};
            roots.insert(roots.end(), options_.extra_roots.begin(), options_.extra_roots.end());
            return roots;
          }(),
          jobs_),
      world_(resources_),
      renderer_(record_, resources_, world_),
      pictures_(record_, jobs_, trace_),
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
    if (!script_) return;
    if (auto handler = scene_events_.find(call); handler != scene_events_.end()) handler->second();
    else problem("no method " + call + " on this scene's script");
  };
  hooks_.attached(*this);
}

Engine::~Engine() {
  // A picture being written is finished; images decoded ahead are not wanted any more.
  jobs_.stop();
  sequences_.clear();
  script_.reset();
}

// ---- scenes --------------------------------------------------------------------------------------------------

bool Engine::boot(const std::string& first_scene) {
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

const SceneFile* Engine::scene_file(const std::string& name, std::string& error) {
  const auto file = index_.file_for(name);
  if (!file) {
    error = "no scene named " + name;
    return nullptr;
  }
  auto cached = scene_cache_.find(*file);
  if (cached == scene_cache_.end()) {
    // A broken file is read once: a curtain's prefetch, its waits and the load ask for it in turn.
    if (auto known = scene_errors_.find(*file); known != scene_errors_.end()) {
      error = known->second;
      return nullptr;
    }
    auto parsed = read_scene_file(*file, error);
    if (!parsed) {
      scene_errors_[*file] = error;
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
        if (track.prop == AnimProp::sprite)
          for (const AnimKey& key : track.keys) out.push_back(key.text);
  }
  for (const ObjectDef& child : def.children) collect_sprite_paths(child, out);
}

// Every sprite a scene's objects, their animations and its templates show.
std::vector<std::string> sprite_paths(const SceneFile& scene) {
  std::vector<std::string> paths;
  for (const ObjectDef& def : scene.objects) collect_sprite_paths(def, paths);
  for (const auto& [name, def] : scene.templates) collect_sprite_paths(def, paths);
  return paths;
}

void collect_effect_clips(const ObjectDef& def, std::vector<std::string>& out) {
  if (def.sound && !def.sound->loop && !def.sound->clip.empty()) out.push_back(def.sound->clip);
  for (const ObjectDef& child : def.children) collect_effect_clips(child, out);
}

}  // namespace

// The one-shots a scene can play: its objects' and templates' and its script's. Music, which loops, starts when it
// arrives and is waited for by nothing.
std::vector<std::string> Engine::effect_clips(const SceneFile& scene) const {
  std::vector<std::string> paths;
  for (const ObjectDef& def : scene.objects) collect_effect_clips(def, paths);
  for (const auto& [name, def] : scene.templates) collect_effect_clips(def, paths);
  if (auto found = registry_.script_clips.find(scene.script); found != registry_.script_clips.end())
    paths.insert(paths.end(), found->second.begin(), found->second.end());
  return paths;
}

void Engine::prefetch_scene(const std::string& name) {
  std::string error;
  const SceneFile* next = scene_file(name, error);
  if (!next) return;
  resources_.prefetch(sprite_paths(*next));
  resources_.prefetch_clips(effect_clips(*next));
}

std::vector<std::string> Engine::scene_not_arrived(const std::string& name) {
  std::vector<std::string> missing;
  std::string error;
  const SceneFile* next = scene_file(name, error);
  if (!next) return missing;
  for (const std::string& path : sprite_paths(*next)) {
    const Sprite* s = resources_.sprite(path);
    if (!s || s->fill) continue;
    // A decoded image becomes its texture now, which starts its pixels on their way where they are fetched; one
    // still decoding is the load's to finish, as ever.
    const plat::TextureId texture = resources_.texture_if_decoded(*s);
    if (texture && !platform_.texture_arrived(texture)) missing.push_back(path);
  }
  for (const std::string& path : effect_clips(*next)) {
    const Clip* c = resources_.loaded_clip(path);
    if (c && !platform_.sound_arrived(c->sound)) missing.push_back(path);
  }
  log_resource_problems();
  return missing;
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
  std::string error;
  const SceneFile* next = scene_file(name, error);
  if (!next) {
    const std::string& home = options_.home_scene;
    const bool is_home = home.empty() || index_.file_for(name) == index_.file_for(home);
    if (!scene_) {
      failure_ = error;  // the first scene: the caller says why
    } else if (is_home) {
      fail(error);
    } else {
      // Behind the closed curtain the player would have nothing left to tap.
      problem(error + " (back to " + home + ")");
      perform_load(home);
    }
    return;
  }
  // Textures are drawn at the screen's density: its pixels per world unit over the art's.
  resources_.set_scale(camera().pixels_per_unit() / Resources::kPixelsPerUnit);
  // The old scene goes first: its sequences, its script, its objects; only the kept objects stay.
  sequences_.clear();
  script_.reset();
  world_.clear_scene();
  renderer_.release_pictures();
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
    bind_fields();
    script_->scene_start();
  }
  // Its animations' pictures and the templates its script clones, decoded ahead as the objects are; its one-shots
  // loaded ahead of their first play.
  resources_.prefetch(sprite_paths(*scene_));
  resources_.prefetch_clips(effect_clips(*scene_));
  resources_.release_unwanted();
  log_resource_problems();
}

// The scene file's "fields": objects and templates given to the script's fields by name.
void Engine::bind_fields() {
  SceneScript::Fields fields;
  script_->declare_fields(fields);
  scene_events_ = std::move(fields.events);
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
}

void Engine::set_world_view() {
  const float half_w = camera().half_width();
  world_.set_view({-half_w, -Camera::kHalfHeight, half_w, Camera::kHalfHeight});
}

void Engine::want_sprites_of(const Object& o) {
  if (o.sprite && o.sprite->sprite) resources_.want(*o.sprite->sprite);
  for (const auto& [clip_name, clip] : o.clips)
    for (const AnimTrack& track : clip->tracks)
      if (track.prop == AnimProp::sprite)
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
  if (!start_frame(in)) return !quit_;
  take_input(in);
  run_scene(options_.fixed_step > 0 ? options_.fixed_step : in.dt);
  draw_frame(in);
  if (options_.settle_background_work) {
    jobs_.settle_urgent();
    resources_.finish_remaking();
  }
  log_resource_problems();
  if (!failure_ && !trace_.write_error().empty()) fail(trace_.write_error());
  return !quit_;
}

// The clock moves on, and what finished between frames arrives. False: no frame runs (quit or paused).
bool Engine::start_frame(const plat::FrameInput& in) {
  if (quit_) return false;
  if (in.quit_requested) {
    quit();
    return false;
  }
  if (in.paused) return false;
  ++frame_;
  // On the fixed step, time is the frame count times the step, so it never drifts.
  clock_.set(options_.fixed_step > 0 ? static_cast<double>(frame_) * options_.fixed_step : clock_.now() + in.dt,
             frame_);
  world_.set_frame(frame_);
  trace_.set_time(clock_.now(), frame_);
  // Between frames: what background work finished (a written picture, decoded images). A screen that changed
  // size has its textures made again for it in the background.
  resources_.set_scale(camera().pixels_per_unit() / Resources::kPixelsPerUnit);
  jobs_.deliver();
  resources_.make_prefetched_textures(options_.texture_budget_ms);
  hooks_.frame_begin();
  return true;
}

void Engine::take_input(const plat::FrameInput& in) {
  input_ = {in.pointer_pressed, in.pointer_x, in.pointer_y, in.back_held};
  // A card over the game takes a tap or Back first (Back closes an ad, as on a phone); a Back that closed one is
  // kept from the game until it is let go.
  if (!in.back_held) back_swallowed_ = false;
  if ((in.pointer_pressed || (in.back_held && !back_swallowed_)) && hooks_.overlay_input(in)) {
    input_.pointer_pressed = false;
    if (in.back_held) back_swallowed_ = true;
  }
  if (back_swallowed_) input_.back_held = false;
}

void Engine::run_scene(double dt) {
  if (script_) script_->update();
  set_world_view();
  // Tweens and clips move before the sequences resume, so a tween ends on its target in the frame its time is up.
  world_.advance(dt);
  sequences_.run_due();
  world_.flush_removals();
  log_resource_problems();
}

// A picture shows the scene as this frame ends, before a scene change and without the overlays; then the next
// scene loads, and the frame is drawn, or held back when it looks as the last one (frame diffing).
void Engine::draw_frame(const plat::FrameInput& in) {
  const bool draws = !quit_ && platform_.draws_every_frame();
  // Textures whose pixels changed since they were drawn: the groups' pictures are painted again, and shown.
  const bool restored = platform_.take_textures_changed();
  if (restored) renderer_.repaint_pictures();
  bool scene_drawn = false;
  if (pictures_.pending()) {
    render(false);
    scene_drawn = true;
    timings_.capture_ms = pictures_.take(data_dir());
    ++timings_.captures;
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
    if (record_.end_frame(in.redraw || restored)) platform_.present();
    else still_ = true;
  }
  if (load_start >= 0) {
    timings_.load_ms = thread_cpu_ms() - load_start;
    ++timings_.loads;
  }
}

double Engine::quiet_for() {
  if (!still_ || quit_ || pending_scene_ || pictures_.pending() || input_.back_held) return 0;
  if (jobs_.pending() || resources_.pending() > 0 || world_.animating()) return 0;
  double until = sequences_.next_wake();
  // The toast goes in the first frame after its time.
  if (toast_.showing(clock_.now())) until = std::min(until, toast_.ends_at() + 1e-3);
  return std::max(0.0, until - clock_.now());
}

// ---- drawing -------------------------------------------------------------------------------------------------

void Engine::render(bool overlays) {
  renderer_.draw(scene_ ? scene_->clear : plat::Rgba{}, camera());
  if (overlays) render_overlays();
}

void Engine::render_overlays() {
  hooks_.draw_overlay(platform_);
  toast_.draw(platform_, world_, camera(), clock_.now());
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
  if (console_) console_(clock_.now(), text, false);
}

void Engine::problem(const std::string& text) {
  trace_.emit("log", {{"text", text}});
  if (console_) console_(clock_.now(), text, true);
}

void Engine::toast(const std::string& text, double seconds) {
  toast_.show(text, clock_.now(), seconds);
  trace_.emit("toast", {{"text", text}});
}

void Engine::open_url(const std::string& address) {
  trace_.emit("url", {{"address", address}});
  platform_.open_url(address);
}

void Engine::fail(const std::string& why) {
  if (failure_) return;
  failure_ = why;
  problem(why);
  quit();
}

void Engine::save_screen(const std::string& stem, std::function<void(const SaveResult&)> done) {
  // The toast tells the child and the trace has "file_error"; whoever looks after the machine reads the console.
  pictures_.request(stem, [this, file = data_dir() + "/" + stem + ".png", done = std::move(done)](const SaveResult& r) {
    if (!r.ok) problem("cannot save the picture " + (r.path.empty() ? file : r.path) + ": " + r.error);
    if (done) done(r);
  });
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

std::string Engine::data_dir() const {
  return options_.data_dir.empty() ? platform_.data_dir() : options_.data_dir;
}

}  // namespace eng
