/*
 * Compares what the scene scripts need with the scene files and asset sources on disk, gathering
 * problems in a list instead of stopping at the first. check_content first looks for scene files
 * outside the scene table, then takes the table's scenes in turn: it finds the needs by scene
 * name, parses the file and runs the SceneCheck steps over the pair. Those steps add to one shared
 * list, directly or through two callbacks that test for sprite and sound sources.
 */
#include "content_check.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/scene_file.hpp"
#include "engine/scene_path.hpp"
#include "game.hpp"
#include "kit/items.hpp"
#include "kit/scene_names.hpp"

namespace content {
namespace {

namespace fs = std::filesystem;
using eng::ObjectDef;
using eng::SceneFile;

// ---- walking a scene file ------------------------------------------------------------------------------------

void walk(const ObjectDef& o, bool active, const std::function<void(const ObjectDef&, bool)>& visit) {
  // An inactive parent switches off its whole subtree, so a child marked active under it is still
  // visited as inactive.
  const bool on = active && o.active;
  visit(o, on);
  for (const auto& c : o.children) walk(c, on, visit);
}

// The first object of that name in scene order, preferring an active one, as the engine finds it.
const ObjectDef* find_any(const SceneFile& s, std::string_view name, bool* active = nullptr) {
  const ObjectDef* found = nullptr;
  bool found_active = false;
  for (const auto& root : s.objects)
    walk(root, true, [&](const ObjectDef& o, bool on) {
      if (o.name != name) return;
      // An active match replaces only an inactive one: of an inactive and then two active objects
      // with one name, the second is kept. The pointer leads into the scene and is valid only as
      // long as the SceneFile.
      if (!found || (on && !found_active)) {
        found = &o;
        found_active = on;
      }
    });
  if (active) *active = found_active;
  return found;
}

// A field binding ("Name/1/0") as the engine resolves it.
const ObjectDef* find_path(const SceneFile& s, const std::string& path) {
  return eng::resolve_scene_path<const ObjectDef*>(
      path, [&s](std::string_view name) { return find_any(s, name); },
      [](const ObjectDef* o, int index) {
        return index < static_cast<int>(o->children.size()) ? &o->children[index] : nullptr;
      });
}

// One scene file against what its script needs; each kind of need has its check.
struct SceneCheck {
  // Only references are held, so what they refer to must outlive the check; check_content builds a
  // new one for each parsed scene.
  const std::string& file;
  const SceneFile& s;
  const kit::SceneNeeds& need;
  std::vector<Problem>& problems;
  const std::function<void(const std::string& file, const std::string& object, const std::string& path)>& need_sprite;
  const std::function<void(const std::string& file, const std::string& name)>& need_sound;

  void problem(const std::string& object, const std::string& what) { problems.push_back({file, object, what}); }

  void objects() {
    for (const kit::ObjectNeed& n : need.objects) {
      bool active = false;
      const ObjectDef* o = find_any(s, n.name, &active);
      if (!o) {
        problem(n.name, "no such object");
        continue;
      }
      if (n.found_at_start && !active) problem(n.name, "inactive at scene start, so the script cannot find it");
      const int count = static_cast<int>(o->children.size());
      const std::string has = "has " + std::to_string(count) + " children, needs ";
      if (count < n.min_children) problem(n.name, has + "at least " + std::to_string(n.min_children));
      // A negative exact_children asks for no exact count, while 0 demands an object without
      // children.
      if (n.exact_children >= 0 && count != n.exact_children)
        problem(n.name, has + "exactly " + std::to_string(n.exact_children));
    }
  }

  void tapped() {
    for (const auto& name : need.tapped) {
      const ObjectDef* o = find_any(s, name);
      if (!o) problem(name, "no such object (it is tapped)");
      else if (!o->collider) problem(name, "no collider (it is tapped)");
    }
  }

  void fields() {
    const std::map<std::string, std::string> bound(s.fields.begin(), s.fields.end());
    for (const auto& f : need.object_fields) {
      auto it = bound.find(f);
      if (it == bound.end()) problem(f, "field not assigned");
      else if (!find_path(s, it->second)) problem(f, "assigned to " + it->second + ", which does not exist");
    }
    for (const auto& f : need.template_fields) {
      auto it = bound.find(f);
      // A template binding is @ and the template's name, so "@Star" is looked up as "Star". The
      // empty test must come before the look at the first character.
      if (it == bound.end() || it->second.empty() || it->second[0] != '@') problem(f, "template field not assigned");
      else if (!s.templates.count(it->second.substr(1))) problem(f, "template " + it->second + " does not exist");
    }
  }

  void clips() {
    for (const auto& [object, clip] : need.clips) {
      const ObjectDef* o = find_any(s, object);
      if (!o || !o->anim || !o->anim->clips.count(clip)) problem(object, "no clip " + clip);
    }
    for (const kit::SceneNeeds::EventNeed& event : need.events) {
      // Splits at the first slash: "Door/open" means the clip open on the object Door. Without a
      // slash, npos + 1 wraps to 0 and the whole text serves as both names.
      const auto slash = event.clip.find('/');
      const ObjectDef* o = find_any(s, event.clip.substr(0, slash));
      const std::string clip = event.clip.substr(slash + 1);
      // Stays false when the object, its animation or the clip is missing, so those cases are
      // reported like a clip without the event.
      bool calls = false;
      if (o && o->anim && o->anim->clips.count(clip))
        for (const auto& e : o->anim->clips.at(clip)->events) calls |= e.call == event.call;
      if (!calls) problem(event.clip, "no event calls " + event.call);
    }
  }

  void resources() {
    for (const auto& path : need.sprites) need_sprite(file, "", path);
    for (const auto& name : need.sounds) need_sound(file, name);
  }

  // The items a script binds on each page (children named the prefix and a number, as the game reads them) and
  // the sprites their numbers put on.
  void items() {
    for (const kit::ItemShelf& shelf : need.items) {
      const ObjectDef* holder = find_any(s, shelf.holder);
      if (!holder) continue;
      int items = 0;
      for (int page : shelf.pages) {
        // A page the holder lacks is skipped; if that leaves no items at all, the count at the end
        // reports the shelf.
        if (page >= static_cast<int>(holder->children.size())) continue;
        for (const ObjectDef& o : holder->children[page].children) {
          if (!o.name.starts_with(shelf.prefix)) continue;
          const std::optional<int> number = kit::item_number(o.name, shelf.prefix);
          if (!number) {
            problem(o.name, "named like an item, but no number follows " + shelf.prefix);
            continue;
          }
          // Counted before the remaining checks, so an item with a problem of its own still keeps
          // the shelf from being reported as empty.
          ++items;
          if (!o.collider) problem(o.name, "item without a collider");
          if (*number == 0) problem(o.name, "item choice 0 is the default look");
          // With the prefix "hat" and the bases "a_" and "b_", the object "hat3" asks for the
          // sprites "a_3" and "b_3".
          for (const auto& base : shelf.bases) need_sprite(file, o.name, base + std::to_string(*number));
        }
      }
      if (items == 0) problem(shelf.holder, "no " + shelf.prefix + " items");
    }
  }

  // Every sprite and sound the scene data itself names.
  void scene_resources() {
    // Used for placed objects and templates alike, and it ignores the active flag, so what starts
    // hidden or is not yet cloned is checked too.
    auto check_def = [&](const ObjectDef& root) {
      walk(root, true, [&](const ObjectDef& o, bool) {
        if (o.sprite && !o.sprite->path.empty()) need_sprite(file, o.name, o.sprite->path);
        // Only clips under Audio/ are looked up. The prefix's six characters are cut, so
        // "Audio/pop" becomes "pop", the name need_sound expects.
        if (o.sound && !o.sound->clip.empty() && o.sound->clip.rfind("Audio/", 0) == 0)
          need_sound(file, o.sound->clip.substr(6));
        // Keys of a sprite track hold sprite paths in their text, so a picture shown only during
        // an animation is found here.
        if (o.anim)
          for (const auto& [name, clip] : o.anim->clips)
            for (const auto& t : clip->tracks)
              if (t.prop == eng::AnimProp::sprite)
                for (const auto& k : t.keys) need_sprite(file, o.name + " clip " + name, k.text);
      });
    };
    for (const auto& root : s.objects) check_def(root);
    for (const auto& [name, t] : s.templates) check_def(t);
  }
};

}  // namespace

std::string Problem::line() const { return file + (object.empty() ? "" : ": " + object) + ": " + what; }

std::vector<Problem> check_content(const std::string& assets) {
  std::vector<Problem> problems;
  const std::string art = assets + "/art", sound = assets + "/sound", scenes = assets + "/scenes";
  auto sprite_source = [&](const std::string& path) { return art + "/" + path + ".svg"; };
  // Kept across the scenes, but the key includes file and object, so differently named objects
  // lacking the same sprite are each reported.
  std::set<std::string> missing_reported;
  const std::function need_sprite = [&](const std::string& file, const std::string& object, const std::string& path) {
    if (fs::exists(sprite_source(path))) return;
    if (missing_reported.insert(file + object + path).second)
      problems.push_back({file, object, "missing sprite " + path + " (" + sprite_source(path) + ")"});
  };
  const std::function need_sound = [&](const std::string& file, const std::string& name) {
    const std::string recipe = sound + "/" + name + ".json";
    if (!fs::exists(recipe)) problems.push_back({file, "", "missing sound Audio/" + name + " (" + recipe + ")"});
  };

  // A scene file the table leaves out would never be soaked, benched or fetched ahead in the browser.
  std::set<std::string> files;
  // directory_iterator throws on a missing folder, hence the test. The set sorts the names, so the
  // report does not depend on the file system's listing order.
  if (fs::is_directory(scenes))
    for (const auto& entry : fs::directory_iterator(scenes))
      if (entry.path().extension() == ".json") files.insert(entry.path().filename().string());
  for (const std::string& name : files)
    if (!scenes::scene_of_file(name)) problems.push_back({scenes + "/" + name, "", "not in the scene table"});

  const std::vector<kit::SceneNeeds> needs = game::scene_needs();
  for (const scenes::Scene& scene : scenes::kScenes) {
    // A scene without needs, or whose file cannot be read, gets one problem and the loop goes on
    // to the next.
    const auto need_of = std::find_if(needs.begin(), needs.end(), [&](const auto& n) { return n.scene == scene.name; });
    const std::string file = scenes + "/" + scene.file;
    if (need_of == needs.end()) {
      problems.push_back({file, "", "the scene " + std::string(scene.name) + " has no script"});
      continue;
    }
    const kit::SceneNeeds& need = *need_of;
    std::string error;
    auto parsed = eng::read_scene_file(file, error);
    if (!parsed) {
      problems.push_back({file, "", error});
      continue;
    }
    SceneCheck check{file, *parsed, need, problems, need_sprite, need_sound};
    // No check relies on another's result; their order only sets the order of the problems.
    check.objects();
    check.tapped();
    check.fields();
    check.clips();
    check.resources();
    check.items();
    check.scene_resources();
  }
  return problems;
}

}  // namespace content
