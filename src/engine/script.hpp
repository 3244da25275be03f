#pragma once
// Scene scripts: one per scene, created when the scene loads, started once, updated every frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sequence.hpp"
#include "engine/world.hpp"

namespace eng {

class SceneServices;

class SceneScript {
 public:
  virtual ~SceneScript() = default;

  virtual void scene_start() {}
  virtual void update() {}

  // What the scene file names and the script binds, once, as the scene loads: the objects and templates its
  // "fields" assign, by field name, and what its animations' events call, by the name the event gives.
  struct Fields {
    std::map<std::string, Obj*> objects;
    std::map<std::string, const ObjectDef**> templates;
    std::map<std::string, std::function<void()>> events;
  };
  virtual void declare_fields(Fields&) {}

  // What the script sees of the engine.
  SceneServices* engine = nullptr;

 protected:
  SequenceHandle start(Sequence s);
  WaitFor wait(double seconds) const;
};

using ScriptFactory = std::function<std::unique_ptr<SceneScript>()>;
using BehaviourFactory = std::function<std::unique_ptr<class Behaviour>()>;

struct Registry {
  std::map<std::string, ScriptFactory> scripts;
  std::map<std::string, BehaviourFactory> behaviours;
};

}  // namespace eng
