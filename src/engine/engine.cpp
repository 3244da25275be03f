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
    : platform_(platform),
      registry_(std::move(registry)),
      options_(std::move(options)),
      trace_(trace),
      resources_(
          platform,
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
      log("sound player " + player.name() + " was asked to play a missing clip");
      return;
    }
    trace_.emit("sound", {{"clip", clip->path}, {"player", player.name()}, {"muted", p.muted}});
    platform_.play_once(clip->sound, p.channel, p.muted ? 0.0f : p.volume);
  };
  world_.hooks.sound_changed = [this](Obj player) {
    const SoundPlayer& p = *player.get()->sound;
    platform_.set_player_volume(p.channel, p.muted ? 0.0f : p.volume);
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
        log("unknown behaviour " + name + " on " + d->name);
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
    if (d->sound && d->sound->play && obj->sound && obj->sound->clip) {
      const SoundPlayer& p = *obj->sound;
      trace_.emit("sound", {{"clip", p.clip->path}, {"player", obj->name}, {"muted", p.muted}});
      if (p.loop) platform_.play_loop(p.clip->sound, p.channel, p.muted ? 0.0f : p.volume);
      else platform_.play_once(p.clip->sound, p.channel, p.muted ? 0.0f : p.volume);
    }
  }
}

const SceneFile* Engine::scene_file(const std::string& name) {
  const auto file = index_.file_for(name);
  if (!file) {
    log("no scene named " + name);
    return nullptr;
  }
  auto cached = scene_cache_.find(*file);
  if (cached == scene_cache_.end()) {
    std::string error;
    auto parsed = read_scene_file(*file, error);
    if (!parsed) {
      log(error);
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
  scene_ = next;
  scene_name_ = scene_->name;

  std::vector<std::pair<Obj, const ObjectDef*>> created;
  for (const auto& def : scene_->objects) spawn(def, {}, created);
  trace_.emit("scene", {{"name", scene_name_}, {"requested", name}});
  bring_to_life(created);

  if (!scene_->script.empty()) {
    auto factory = registry_.scripts.find(scene_->script);
    if (factory == registry_.scripts.end()) {
      log("unknown scene script " + scene_->script);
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
          log(scene_name_ + ": cannot assign " + value + " to field " + field);
          continue;
        }
        *slot->second = &templ->second;
      } else {
        auto slot = fields.objects.find(field);
        Obj target = world_.find_path(value);
        if (slot == fields.objects.end() || !target) {
          log(scene_name_ + ": cannot assign " + value + " to field " + field);
          continue;
        }
        *slot->second = target;
      }
    }
    script_->scene_start();
  }
  log_resource_problems();
}

void Engine::log_resource_problems() {
  for (const std::string& problem : resources_.take_new_problems()) log(problem);
}

Obj Engine::clone(const ObjectDef* templ, Vec3 position, Vec3 rotation) {
  if (!templ) {
    log("clone of a template that the scene did not assign");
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
  if (draws) {
    if (!scene_drawn) render(false);
    render_overlays();
    platform_.present();
  }
  if (load_start >= 0) {
    timings_.load_ms = thread_cpu_ms() - load_start;
    ++timings_.loads;
  }
  if (options_.settle_background_work) jobs_.settle_urgent();
  log_resource_problems();
  return !quit_;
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

void Engine::render(bool overlays) {
  platform_.begin_draw(scene_ ? scene_->clear : plat::Rgba{});
  const plat::Size s = screen_size();
  const float ppu = static_cast<float>(s.h) / (2 * kHalfHeight);
  for (ObjectId id : world_.draw_list()) {
    const Object& o = *world_.get(id);
    const Sprite& sp = *o.sprite->sprite;
    const World::Transform t = world_.world_transform(id);
    const float w = sp.width * t.scale.x, h = sp.height * t.scale.y;
    if (w == 0 || h == 0 || o.sprite->alpha <= 0) continue;
    const float c = std::cos(radians(t.rotz)), sn = std::sin(radians(t.rotz));
    // Corners about the pivot: top left, top right, bottom right, bottom left.
    const float left = -o.sprite->pivot.x * w, right = (1 - o.sprite->pivot.x) * w;
    const float top = (1 - o.sprite->pivot.y) * h, bottom = -o.sprite->pivot.y * h;
    const float lx[4] = {left, right, right, left}, ly[4] = {top, top, bottom, bottom};
    plat::Quad q;
    for (int i = 0; i < 4; ++i) {
      const float wx = t.pos.x + lx[i] * c - ly[i] * sn, wy = t.pos.y + lx[i] * sn + ly[i] * c;
      q.x[i] = s.w * 0.5f + wx * ppu;
      q.y[i] = s.h * 0.5f - wy * ppu;
    }
    // Nothing to draw for a quad wholly off the screen (an open curtain's drapes, dolls waiting to slide in).
    const auto [min_x, max_x] = std::minmax({q.x[0], q.x[1], q.x[2], q.x[3]});
    const auto [min_y, max_y] = std::minmax({q.y[0], q.y[1], q.y[2], q.y[3]});
    if (max_x < 0 || max_y < 0 || min_x > s.w || min_y > s.h) continue;
    q.alpha = std::clamp(o.sprite->alpha, 0.0f, 1.0f);
    platform_.draw_quad(resources_.texture(sp), q);
  }
  if (overlays) render_overlays();
}

void Engine::draw_toast() {
  if (toast_text_.empty() || clock_.now() > toast_until_) return;
  const plat::Size s = screen_size();
  const float h = s.h * 0.06f;
  const float w = std::min(s.w * 0.9f, h * 0.32f * static_cast<float>(toast_text_.size()) + h);
  const float x = (s.w - w) / 2, y = s.h * 0.86f;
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

void Engine::log(const std::string& text) { trace_.emit("log", {{"text", text}}); }

void Engine::toast(const std::string& text, double seconds) {
  toast_text_ = text;
  toast_until_ = clock_.now() + seconds;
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
  // One copy of the frame on this thread; packing, encoding and writing on the background one.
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
