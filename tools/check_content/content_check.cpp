/*
 * Compares each scene's list of needs, from game::scene_needs(), with the parsed scene file and
 * the asset sources on disk. Objects are looked up by name in the tree of definitions, and sprites
 * and sounds by whether their source file exists. Findings collect in one list and checking goes
 * on after each, so a single run reports as much as it can. Only a scene file that cannot be read
 * cuts its own checks short, since nothing is left to look into.
 */
#include "content_check.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/scene_file.hpp"
#include "game.hpp"

namespace content {
namespace {

namespace fs = std::filesystem;
using eng::ObjectDef;
using eng::SceneFile;

// ---- walking a scene file ------------------------------------------------------------------------------------

void walk(const ObjectDef& o, bool active, const std::function<void(const ObjectDef&, bool)>& visit) {
  // An object counts as active only if all its ancestors are too: an active child of an inactive
  // parent is visited with false. Parents come before their children, and inactive branches are
  // still walked.
  const bool on = active && o.active;
  visit(o, on);
  for (const auto& c : o.children) walk(c, on, visit);
}

// Prefers the first active object of that name and falls back to the first inactive one, so a
// result with active == false means no object of that name is active. The pointer leads into s and
// lasts no longer than it.
const ObjectDef* find_any(const SceneFile& s, const std::string& name, bool* active = nullptr) {
  const ObjectDef* found = nullptr;
  bool found_active = false;
  for (const auto& root : s.objects)
    walk(root, true, [&](const ObjectDef& o, bool on) {
      if (o.name != name) return;
      if (!found || (on && !found_active)) {
        found = &o;
        found_active = on;
      }
    });
  if (active) *active = found_active;
  return found;
}

// "Name/1/0" as the engine resolves a field binding.
const ObjectDef* find_path(const SceneFile& s, const std::string& path) {
  // For "Name/1/0" the name ends at the slash at 4; the loop then takes child 1 and from it child
  // 0. Without a slash the position is npos, so substr takes the whole name and the loop does not
  // run. An index outside the children gives null, which also ends the loop.
  const auto slash = path.find('/');
  const ObjectDef* o = find_any(s, path.substr(0, slash));
  std::size_t at = slash;
  while (o && at != std::string::npos) {
    const auto next = path.find('/', at + 1);
    const int index = std::stoi(path.substr(at + 1, next - at - 1));
    o = index >= 0 && index < static_cast<int>(o->children.size()) ? &o->children[index] : nullptr;
    at = next;
  }
  return o;
}

std::string last_char(const std::string& s) { return s.empty() ? "" : s.substr(s.size() - 1); }

}  // namespace

std::string Problem::line() const { return file + (object.empty() ? "" : ": " + object) + ": " + what; }

std::vector<Problem> check_content(const std::string& assets) {
  std::vector<Problem> problems;
  const std::string art = assets + "/art", sound = assets + "/sound", scenes = assets + "/scenes";
  auto sprite_source = [&](const std::string& path) { return art + "/" + path + ".svg"; };
  // Keyed by file, object and path: a sprite used by many keys of one clip is reported once, but
  // again for another object that lacks it.
  std::set<std::string> missing_reported;
  auto need_sprite = [&](const std::string& file, const std::string& object, const std::string& path) {
    if (fs::exists(sprite_source(path))) return;
    if (missing_reported.insert(file + object + path).second)
      problems.push_back({file, object, "missing sprite " + path + " (" + sprite_source(path) + ")"});
  };
  auto need_sound = [&](const std::string& file, const std::string& name) {
    const std::string recipe = sound + "/" + name + ".json";
    if (!fs::exists(recipe)) problems.push_back({file, "", "missing sound Audio/" + name + " (" + recipe + ")"});
  };

  for (const kit::SceneNeeds& need : game::scene_needs()) {
    const std::string file = scenes + "/" + need.scene + ".json";
    std::string error;
    auto parsed = eng::read_scene_file(file, error);
    if (!parsed) {
      problems.push_back({file, "", error});
      continue;
    }
    const SceneFile& s = *parsed;

    for (const kit::ObjectNeed& n : need.objects) {
      bool active = false;
      const ObjectDef* o = find_any(s, n.name, &active);
      if (!o) {
        problems.push_back({file, n.name, "no such object"});
        continue;
      }
      if (n.found_at_start && !active)
        problems.push_back({file, n.name, "inactive at scene start, so the script cannot find it"});
      const int count = static_cast<int>(o->children.size());
      if (count < n.min_children)
        problems.push_back({file, n.name, "has " + std::to_string(count) + " children, needs at least " +
                                              std::to_string(n.min_children)});
      // A negative exact_children means that no exact count is asked for.
      if (n.exact_children >= 0 && count != n.exact_children)
        problems.push_back({file, n.name, "has " + std::to_string(count) + " children, needs exactly " +
                                              std::to_string(n.exact_children)});
    }
    for (const auto& name : need.tapped) {
      const ObjectDef* o = find_any(s, name);
      if (!o) problems.push_back({file, name, "no such object (it is tapped)"});
      else if (!o->collider) problems.push_back({file, name, "no collider (it is tapped)"});
    }
    std::map<std::string, std::string> bound(s.fields.begin(), s.fields.end());
    for (const auto& f : need.object_fields) {
      auto it = bound.find(f);
      if (it == bound.end()) problems.push_back({file, f, "field not assigned"});
      else if (!find_path(s, it->second)) problems.push_back({file, f, "assigned to " + it->second + ", which does not exist"});
    }
    for (const auto& f : need.template_fields) {
      auto it = bound.find(f);
      // A template binding is "@" and the template's name, and the lookup drops the "@". The test
      // for an empty value has to come before the one that reads its first character.
      if (it == bound.end() || it->second.empty() || it->second[0] != '@')
        problems.push_back({file, f, "template field not assigned"});
      else if (!s.templates.count(it->second.substr(1)))
        problems.push_back({file, f, "template " + it->second + " does not exist"});
    }
    for (const auto& [object, clip] : need.clips) {
      const ObjectDef* o = find_any(s, object);
      if (!o || !o->anim || !o->anim->clips.count(clip)) problems.push_back({file, object, "no clip " + clip});
    }
    // The need names its clip as "object/clip", split at the first slash. One matching event is
    // enough; a missing object or clip leaves calls false and gives the same message.
    for (const kit::SceneNeeds::EventNeed& event : need.events) {
      const auto slash = event.clip.find('/');
      const ObjectDef* o = find_any(s, event.clip.substr(0, slash));
      const std::string clip = event.clip.substr(slash + 1);
      bool calls = false;
      if (o && o->anim && o->anim->clips.count(clip))
        for (const auto& e : o->anim->clips.at(clip)->events) calls |= e.call == event.call;
      if (!calls) problems.push_back({file, event.clip, "no event calls " + event.call});
    }
    for (const auto& path : need.sprites) need_sprite(file, "", path);
    for (const auto& name : need.sounds) need_sound(file, name);
    for (const kit::ItemShelf& shelf : need.items) {
      const ObjectDef* holder = find_any(s, shelf.holder);
      if (!holder) continue;
      int items = 0;
      for (int page : shelf.pages) {
        if (page >= static_cast<int>(holder->children.size())) continue;
        // The active flag is ignored, so items on pages hidden at the start are checked as well.
        walk(holder->children[page], true, [&](const ObjectDef& o, bool) {
          // rfind with position 0 can match only at the start, so this skips names that do not
          // begin with the prefix.
          if (o.name.rfind(shelf.prefix, 0) != 0) return;
          ++items;
          if (!o.collider) problems.push_back({file, o.name, "item without a collider"});
          if (last_char(o.name) == "0") problems.push_back({file, o.name, "item choice 0 is the default look"});
          // The item's last character picks the sprite: an item ending in 3 needs every base of
          // the shelf with "3" appended.
          for (const auto& base : shelf.bases) need_sprite(file, o.name, base + last_char(o.name));
        });
      }
      if (items == 0) problems.push_back({file, shelf.holder, "no " + shelf.prefix + " items"});
    }
    // Every sprite the scene data itself names.
    auto check_def = [&](const ObjectDef& root) {
      walk(root, true, [&](const ObjectDef& o, bool) {
        if (o.sprite && !o.sprite->path.empty()) need_sprite(file, o.name, o.sprite->path);
        // Only clips under "Audio/" are looked up; dropping those six characters turns
        // "Audio/click" into the recipe click.json.
        if (o.sound && !o.sound->clip.empty() && o.sound->clip.rfind("Audio/", 0) == 0)
          need_sound(file, o.sound->clip.substr(6));
        if (o.anim)
          for (const auto& [name, clip] : o.anim->clips)
            for (const auto& t : clip->tracks)
              if (t.prop == eng::AnimProp::sprite)
                for (const auto& k : t.keys) need_sprite(file, o.name + " clip " + name, k.text);
      });
    };
    for (const auto& root : s.objects) check_def(root);
    // Templates are kept apart from the scene's objects, so the walk over the roots does not reach
    // their sprites and sounds.
    for (const auto& [name, t] : s.templates) check_def(t);
  }
  return problems;
}

}  // namespace content
