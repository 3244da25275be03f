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

class Engine;

class SceneScript {
 public:
  virtual ~SceneScript() = default;

  virtual void scene_start() {}
  virtual void update() {}

  // Fields the scene file may assign ("fields" in the scene): objects and templates, by field name.
  struct Fields {
    std::map<std::string, Obj*> objects;
    std::map<std::string, const ObjectDef**> templates;
  };
  virtual void declare_fields(Fields&) {}

  // Methods that data calls by name: animation events, delayed calls.
  void call(const std::string& method);
  bool has_method(const std::string& method) const { return methods_.count(method) > 0; }

  Engine* engine = nullptr;

 protected:
  void method(const std::string& name, std::function<void()> fn) { methods_[name] = std::move(fn); }
  SequenceHandle start(Sequence s);
  WaitFor wait(double seconds) const;
  // Calls a method by name after a delay (the delay counts game time, like a sequence's wait).
  void invoke(const std::string& method, double delay);

 private:
  Sequence delayed_call(std::string method, double delay);
  std::map<std::string, std::function<void()>> methods_;
};

using ScriptFactory = std::function<std::unique_ptr<SceneScript>()>;
using BehaviourFactory = std::function<std::unique_ptr<class Behaviour>()>;

struct Registry {
  std::map<std::string, ScriptFactory> scripts;
  std::map<std::string, BehaviourFactory> behaviours;
  // The clips each script plays by path ("Audio/click"), fetched with its scene's images.
  std::map<std::string, std::vector<std::string>> script_clips;
};

}  // namespace eng
