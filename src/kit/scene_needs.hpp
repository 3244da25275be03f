#pragma once
// What a scene script relies on in its scene file, published by the script from the same tables its lookups use,
// so that the content checker (tools/check_content) reads the script's own names rather than a copy of them.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/world.hpp"

namespace kit {

// An object a script finds by name at scene start (so it must be active then), and the member it goes into.
template <class Script>
struct Lookup {
  const char* name;
  eng::Obj Script::*member;
  int min_children = 0;    // the script takes children by index
  int exact_children = -1;
};

template <class Script>
void find_all(Script& script, std::span<const Lookup<Script>> table) {
  for (const Lookup<Script>& l : table) script.*l.member = script.engine->find(l.name);
}

struct ObjectNeed {
  std::string name;
  int min_children = 0;
  int exact_children = -1;
  bool found_at_start = true;  // found by name, so active in the scene file
};

// Shelf items: children of a holder's pages named a prefix and a number; each puts on the sprites base + its number.
struct ItemShelf {
  std::string holder;
  std::vector<int> pages;  // which children of the holder
  std::string prefix;
  std::vector<std::string> bases;
};

struct SceneNeeds {
  std::string scene;
  std::vector<ObjectNeed> objects;
  std::vector<std::string> tapped;  // need a collider wherever they are
  std::vector<std::string> object_fields, template_fields;
  std::vector<std::pair<std::string, std::string>> clips;  // object, clip
  std::vector<std::string> sprites;
  std::vector<std::string> sounds;  // names under Audio/
  std::vector<ItemShelf> items;
  // An animation whose events call what the script binds: "object/clip", and the name its events call.
  struct EventNeed {
    std::string clip;
    std::string call;
  };
  std::vector<EventNeed> events;

  template <class Script>
  void add(std::span<const Lookup<Script>> table) {
    for (const Lookup<Script>& l : table) objects.push_back({l.name, l.min_children, l.exact_children});
  }
};

}  // namespace kit
