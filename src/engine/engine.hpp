#pragma once
// The engine: runs one scene at a time with its script, its sequences and its objects, and offers the services
// scene scripts use. It knows nothing of the game; the game registers its scripts and behaviours.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/files.hpp"
#include "engine/frame_record.hpp"
#include "engine/jobs.hpp"
#include "engine/local_time.hpp"
#include "engine/picture_saver.hpp"
#include "engine/renderer.hpp"
#include "engine/resources.hpp"
#include "engine/scene_file.hpp"
#include "engine/scene_services.hpp"
#include "engine/script.hpp"
#include "engine/sequence.hpp"
#include "engine/toast.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"
#include "platform/platform.hpp"

namespace eng {

struct EngineOptions {
  std::string assets;                     // folder with Sprites/, Audio/, scenes/
  std::vector<std::string> extra_roots;   // more asset folders, each with Sprites/, Audio/, scenes/ (fixtures)
  std::string data_dir;                   // replaces the platform's data folder when set
  std::optional<LocalTime> clock;         // fixed local time at start; advances with game time
  double fixed_step = 1.0 / 60.0;         // 0: use the platform's real frame times
  // A picture is written within the frame that took it, so that a run is the same every time (scripted play,
  // tests). Off in a window, where the frame must not wait.
  bool settle_background_work = true;
  // Main-thread time per frame for making textures of images decoded ahead.
  double texture_budget_ms = 3.0;
  // Frame diffing: where the platform draws every frame, a frame that looks as the last one is neither drawn nor
  // presented;
  // on: drawn all the same (timing the renderer).
  bool draw_unchanged_frames = false;
  // Where the game goes back to when a scene cannot load (its file missing or broken), rather than stay behind the
  // closed curtain; when it is that scene that cannot load, or none is named, the game stops (see failure()).
  std::string home_scene;
};

// Main-thread costs of the last scene change and the last picture, for the benchmark.
struct EngineTimings {
  int loads = 0, captures = 0;
  double load_ms = 0;     // the last scene change: the new scene built and its first frame drawn
  double capture_ms = 0;  // the last picture: the frame read back and handed to the background thread
};

class Engine;
namespace testing {
class EngineView;
}

// What a game adds to the engine's frame, called at fixed points of it. Each does nothing unless the game says
// otherwise.
class GameHooks {
 public:
  virtual ~GameHooks() = default;
  // Once, as the engine's construction ends and before the first scene: the game takes what it needs of it.
  virtual void attached(Engine&) {}
  // At the start of every frame, before input and scripts (the ads service's main-thread work).
  virtual void frame_begin() {}
  // Drawn over the scene, under the toast (the ads card). True while it covers the game.
  virtual bool draw_overlay(plat::Platform&) { return false; }
  // Gets a tap or a Back press first; true when it took it (a card that closes).
  virtual bool overlay_input(const plat::FrameInput&) { return false; }
  // The game's state for the trace's "state" event.
  virtual Json state_dump() { return Json::object(); }
  // A scripted-play command of the game's ("reward", "ads"): none when the verb is not one of them, else why it
  // could not be carried out ("" when it was).
  virtual std::optional<std::string> command(const std::string& verb, const std::vector<std::string>& args) {
    (void)verb;
    (void)args;
    return std::nullopt;
  }
};

// Everything an engine is made from.
struct EngineDef {
  plat::Platform* platform = nullptr;  // required; outlives the engine
  Trace* trace = nullptr;              // required; outlives the engine
  JobRunner* jobs = nullptr;           // required; outlives the engine: threads on the desktop, inline in the browser
  Registry registry;                   // the scene scripts and behaviours by name
  GameHooks* hooks = nullptr;          // none: no game hooks; else outlives the engine
  EngineOptions options;
  // Where log lines and problems go besides the trace (the console), with the game time; `problem` tells which.
  std::function<void(double time, const std::string& text, bool problem)> console;
};

class Engine final : public SceneServices {
 public:
  explicit Engine(EngineDef def);
  ~Engine() override;

  // Scenes
  bool boot(const std::string& first_scene);      // loads at once; false and failure() when it cannot
  void load_scene(const std::string& name) override;  // at the end of this frame
  // Decodes the images of a scene about to be loaded (while a curtain closes), so that its load does not wait.
  void prefetch_scene(const std::string& name) override;
  std::vector<std::string> scene_not_arrived(const std::string& name) override;
  // Decodes ahead sprites a script will load later ("Sprites/Props/Lamp1"), or every sprite of a folder
  // ("Sprites/Props/").
  void prefetch_sprites(const std::vector<std::string>& paths_or_folders) override;

  // One frame of the game with this input. Returns false once the game has quit.
  bool step(const plat::FrameInput& input);
  std::uint64_t frame() const override { return frame_; }
  double time() const override { return clock_.now(); }
  bool live() const override { return options_.fixed_step == 0; }
  // Seconds of game time in which nothing on the screen can change unless the player does something: until the
  // next sequence wakes or the toast ends; infinity when only input can change anything. 0 while something moves
  // (a tween, a clip, an overlay's drawing), the last frame changed, Back is held or work is under way.
  double quiet_for();

  World& world() override { return world_; }
  Resources& resources() { return resources_; }
  SequenceRunner& sequences() override { return sequences_; }
  const Input& input() const override { return input_; }
  const EngineOptions& options() const { return options_; }
  Trace& trace() { return trace_; }

  // Objects
  Obj find(const std::string& name) override { return world_.find(name); }
  Obj clone(const ObjectDef* templ, Vec3 position, Vec3 rotation = {}) override;
  const Sprite* load_sprite(const std::string& path) override;
  const Clip* load_clip(const std::string& path) override;

  // The camera, for the screen as it is now.
  plat::Size screen_size() const override { return platform_.screen_size(); }
  Camera camera() const override { return {screen_size()}; }
  // Every sprite the player sees this frame, in draw order, whether drawn by itself or in its group's picture.
  std::vector<Renderer::ScreenSprite> screen_sprites() { return renderer_.screen_sprites(camera()); }
  // Where an object and what is drawn under it show, in screen pixels; nullopt when it draws nothing.
  std::optional<Rect> screen_bounds(Obj o) { return renderer_.screen_bounds(o.id(), camera()); }

  // Services
  // A debug line: into the trace (as "log"), and to the console only when it asks for debug lines.
  void log(const std::string& text) override;
  // Something is wrong (a missing file, a broken scene): into the trace as a log line, and always to the console.
  void problem(const std::string& text) override;
  void toast(const std::string& text, double seconds = 2.0) override;
  void open_url(const std::string& address) override;
  void quit() override;
  bool has_quit() const { return quit_; }
  // Why the game stopped by itself: a scene that could not load with none to go back to, or a trace that cannot be
  // written. None while it runs, and when it quit as asked.
  const std::optional<std::string>& failure() const { return failure_; }
  LocalTime local_time() const override;
  std::string data_dir() const override;
  // Everything the player sees.
  plat::ImageRgb screenshot();
  // Saves the scene as the player sees it at the end of this frame (without toasts or ad cards) as a PNG in the
  // data folder, under a new name (stem.png, "stem (2).png", ...), never replacing a file. Encoding and writing
  // happen on the background thread; `done` runs on the main thread once the file is safely written, or not. The
  // trace gets "file" (path, bytes) or "file_error" (path, error) then.
  void save_screen(const std::string& stem, std::function<void(const SaveResult&)> done) override;
  // The toast's look (the game's palette).
  ToastStyle& toast_style() { return toast_.style; }
  GameHooks& hooks() { return hooks_; }

 private:
  friend class testing::EngineView;
  // The scene as the player sees it, without toasts or ad cards, at the screen's size.
  plat::ImageRgb capture_screen();

  // The phases of a frame, in the order step() runs them.
  bool start_frame(const plat::FrameInput& in);
  void take_input(const plat::FrameInput& in);
  void run_scene(double dt);
  void draw_frame(const plat::FrameInput& in);

  void perform_load(const std::string& name);
  void fail(const std::string& why);
  std::vector<std::string> effect_clips(const SceneFile& scene) const;
  void bind_fields();
  Obj spawn(const ObjectDef& def, Obj parent, std::vector<std::pair<Obj, const ObjectDef*>>& created);
  void bring_to_life(const std::vector<std::pair<Obj, const ObjectDef*>>& created);
  void render(bool overlays);
  void render_overlays();
  void want_sprites_of(const Object& o);
  void log_resource_problems();
  void set_world_view();
  // The scene's file, read once; nullptr and why when there is none or it is broken (said once, by the load).
  const SceneFile* scene_file(const std::string& name, std::string& error);

  // The platform is drawn to through the record, which holds back frames that change nothing.
  FrameRecord record_;
  plat::Platform& platform_;
  Registry registry_;
  EngineOptions options_;
  Trace& trace_;
  GameHooks& hooks_;
  std::function<void(double time, const std::string& text, bool problem)> console_;
  JobRunner& jobs_;
  Resources resources_;
  World world_;
  Renderer renderer_;
  PictureSaver pictures_;
  Toast toast_;
  GameClock clock_;
  SequenceRunner sequences_;
  SceneIndex index_;
  const SceneFile* scene_ = nullptr;
  std::unique_ptr<SceneScript> script_;
  std::map<std::string, std::function<void()>> scene_events_;  // the script's, by the names its animations call
  std::string scene_name_;
  std::optional<std::string> pending_scene_;
  std::map<std::string, std::unique_ptr<SceneFile>> scene_cache_;
  std::map<std::string, std::string> scene_errors_;  // by file: why it cannot be read
  Input input_;
  std::uint64_t frame_ = 0;
  bool quit_ = false;
  std::optional<std::string> failure_;
  bool back_swallowed_ = false;
  bool still_ = false;  // the last frame was drawn and looked as the one before
  LocalTime start_time_;
  EngineTimings timings_;
};

}  // namespace eng
