#pragma once
// What a scene script sees of the engine: its scene's objects, its sequences, the resources it loads, the screen
// and the input, and the services (log, toast, links, the saved picture, scene changes). The engine implements
// it; a script includes this rather than the engine.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/files.hpp"
#include "engine/local_time.hpp"
#include "engine/sequence.hpp"
#include "engine/world.hpp"

namespace eng {

// This frame's input as the scene sees it (a card over the game may have taken the press).
struct Input {
  bool pointer_pressed = false;
  float pointer_x = 0, pointer_y = 0;
  bool back_held = false;
};

class SceneServices {
 public:
  virtual ~SceneServices() = default;

  // The scene
  virtual World& world() = 0;
  // First active object of that name in scene order.
  virtual Obj find(const std::string& name) = 0;
  virtual Obj clone(const ObjectDef* templ, Vec3 position, Vec3 rotation = {}) = 0;
  virtual SequenceRunner& sequences() = 0;
  virtual std::uint64_t frame() const = 0;
  // Seconds of game time since the start.
  virtual double time() const = 0;
  virtual const Sprite* load_sprite(const std::string& path) = 0;
  virtual const Clip* load_clip(const std::string& path) = 0;
  // Decodes ahead sprites a script will load later ("Sprites/Props/Lamp1"), or every sprite of a folder.
  virtual void prefetch_sprites(const std::vector<std::string>& paths_or_folders) = 0;
  // Decodes the images of a scene about to be loaded (while a curtain closes), so that its load does not wait.
  virtual void prefetch_scene(const std::string& name) = 0;
  // At the end of this frame.
  virtual void load_scene(const std::string& name) = 0;

  // The screen and the input
  virtual plat::Size screen_size() const = 0;
  virtual Camera camera() const = 0;
  virtual const Input& input() const = 0;

  // Services
  // A debug line: into the trace (as "log"), and to the console only when it asks for debug lines.
  virtual void log(const std::string& text) = 0;
  virtual void toast(const std::string& text, double seconds = 2.0) = 0;
  virtual void open_url(const std::string& address) = 0;
  virtual void quit() = 0;
  virtual LocalTime local_time() const = 0;
  virtual std::string data_dir() const = 0;
  // Saves the scene as the player sees it at the end of this frame as a PNG in the data folder, under a new name;
  // `done` runs on the main thread once the file is safely written, or not.
  virtual void save_screen(const std::string& stem, std::function<void(const SaveResult&)> done) = 0;
};

}  // namespace eng
