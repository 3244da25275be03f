#pragma once
// Small scripts that scene data attaches to objects by name ("destroy", "Music", "ADManager").

#include "engine/obj.hpp"

namespace eng {

class SceneServices;

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  // When the object starts existing: a clone at once, a scene's objects before its script starts.
  virtual void start() {}

  SceneServices* engine = nullptr;
  Obj self;
};

}  // namespace eng
