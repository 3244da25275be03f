#pragma once
// A tiny scene script for the engine's fixture scene.

#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace test {

struct FixtureScript : eng::SceneScript {
  const eng::ObjectDef* puff = nullptr;
  eng::Obj low_kid;
  int hops = 0;
  inline static std::vector<std::string>* journal = nullptr;

  void declare_fields(Fields& f) override {
    f.templates["puff"] = &puff;
    f.objects["low_kid"] = &low_kid;
    f.events["hopped"] = [this] { ++hops; };
  }

  // Notes when the sequence's frame is destroyed (a scene load ends it).
  struct Guard {
    std::string name;
    ~Guard() {
      if (journal) journal->push_back(name + " destroyed");
    }
  };

  eng::Sequence steps(std::string name) {
    Guard g{name};
    journal->push_back(name + " step 1 at frame " + std::to_string(engine->frame()));
    co_await wait(0);
    journal->push_back(name + " step 2 at frame " + std::to_string(engine->frame()));
    co_await wait(10);
    journal->push_back(name + " step 3");
  }
  void begin(std::string name) { start(steps(std::move(name))); }
};

inline eng::Registry fixture_registry() {
  eng::Registry r;
  r.scripts["FixtureScript"] = [] { return std::make_unique<FixtureScript>(); };
  // The fixture's effect template names the game's behaviour; here it need only exist.
  r.behaviours["destroy"] = [] { return std::make_unique<eng::Behaviour>(); };
  return r;
}

}  // namespace test
