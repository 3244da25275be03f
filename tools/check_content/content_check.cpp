#include "content_check.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/scene_file.hpp"

namespace content {
namespace {

namespace fs = std::filesystem;
using eng::ObjectDef;
using eng::SceneFile;

struct Need {
  std::string name;
  int min_children = 0;
  int exact_children = -1;
  bool collider = false;
  bool found_at_start = true;  // the script finds it by name, so it must be active in the scene file
};

struct ItemShelf {
  std::string holder;           // object whose children hold the items ("ShelfItems", "PanelItem_L")
  std::vector<int> pages;       // which children of the holder
  std::string prefix;           // name prefix of the items
  std::vector<std::string> bases;  // sprite path + the item's last character
};

struct SceneNeeds {
  std::string scene;
  std::vector<Need> objects;
  std::vector<std::string> tapped;     // names that need a collider wherever they are
  std::vector<std::string> object_fields;
  std::vector<std::string> template_fields;
  std::vector<std::pair<std::string, std::string>> clips;  // object, clip
  std::vector<std::string> sprites;
  std::vector<std::string> sounds;
  std::vector<ItemShelf> items;
  std::string costume_event_clip;  // object/clip whose events must call costumechange
};

std::vector<Need> needs(std::initializer_list<const char*> names) {
  std::vector<Need> out;
  for (const char* n : names) out.push_back({n});
  return out;
}

const std::vector<std::string> kDialogButtons = {"no_quit", "yes_quit"};
const std::vector<std::string> kPanelButtons = {"Close", "watch", "ok_btn", "ok_btn_not"};

std::vector<SceneNeeds> requirements() {
  std::vector<SceneNeeds> all;

  SceneNeeds title{"Title"};
  title.objects = needs({"PlayBtn", "AD-bg", "Quit", "Top UI", "UI", "Title", "MusicBtn", "Audio Source", "Trans"});
  title.objects.push_back({"Elsa_doll", 6});
  title.objects.push_back({"Anna_doll", 6});
  title.tapped = {"PlayBtn", "MusicBtn", "MGBtn", "fbBtn"};
  title.object_fields = {"EDress", "EHair", "EBHair", "EChain", "EStud", "ADress", "AHair", "ABHair", "AChain", "AStud"};
  title.template_fields = {"btn_fx"};
  title.clips = {{"Anna_doll", "Dress_1"}, {"Elsa_doll", "Dress_2"}, {"Trans", "Trans_in"}, {"Trans", "Trans_out"}};
  title.costume_event_clip = "Anna_doll/Dress_1";
  for (const char* doll : {"Elsa/E", "Anna/A"}) {
    const std::string base = std::string("Sprites/") + doll;
    for (const char* part : {"Dress1", "Hair1", "BHair1", "Chain1", "Dress4", "Hair4", "BHair4", "Stud4", "Chain4",
                             "DeDress", "DeHair", "DeBHair"})
      title.sprites.push_back(base + part);
  }
  title.sprites.push_back("Sprites/Elsa/EStud2");
  title.sprites.push_back("Sprites/Anna/AStud1");
  all.push_back(title);

  SceneNeeds select{"LevelSelect"};
  select.objects = needs({"Quit", "AD-bg", "Trans", "Level1", "Level2", "Level3", "MusicBtn", "levelselectpad",
                          "Top UI", "Audio Source"});
  select.tapped = {"Level1", "Level2", "Level3", "MusicBtn", "fbBtn"};
  select.template_fields = {"Unlock_fx"};
  select.clips = {{"Trans", "Trans_in"}, {"Trans", "Trans_out"}};
  select.sprites = {"Sprites/Level Select/Level1", "Sprites/Level Select/Level2", "Sprites/Level Select/Level3"};
  select.sounds = {"unlock"};
  all.push_back(select);

  for (const char* doll : {"Elsa", "Anna"}) {
    const bool elsa = std::string(doll) == "Elsa";
    const std::string letter = elsa ? "E" : "A";
    const std::string base = std::string("Sprites/") + doll + "/" + letter;
    SceneNeeds level{elsa ? "Level1" : "Level2"};
    level.objects = needs({"Trans", "AD-bg", "AD-pad", "AD-check", "AD-not", "Quit", "DoneBtn", "MGBtn", "Done_bg",
                           "active", "Top UI", "MusicBtn", "Audio Source"});
    level.objects.push_back({doll, 6});
    level.objects.push_back({"ShelfItems", 0, 7});
    level.objects.push_back({"UI", elsa ? 2 : 3});
    level.tapped = {"Next", "Prev", "DressBtn", "HairBtn", "ChainBtn", "StudBtn", "DoneBtn", "MusicBtn", "fbBtn",
                    "MGBtn"};
    level.object_fields = {"bubble", "D_lock", "H_lock", "A_lock"};
    level.template_fields = {"Dress_fx", "Hair_fx", "Nex_fx", "Earing_fx", "Finish_fx", "btn_fx"};
    level.clips = {{"Trans", "Trans_in"}, {"Trans", "Trans_out"}};
    level.sprites = {"Sprites/UI/Shelf0", "Sprites/UI/Shelf1", base + "DeDress", base + "DeHair", base + "DeBHair"};
    level.sounds = {"PopupArrive", "done"};
    const std::string p = "C" + letter;
    level.items = {{"ShelfItems", {0, 1, 2}, p + "D", {base + "Dress"}},
                   {"ShelfItems", {3}, p + "H", {base + "Hair", base + "BHair"}},
                   {"ShelfItems", {4}, p + "C", {base + "Chain"}},
                   {"ShelfItems", {5}, p + "S", {base + "Stud"}}};
    all.push_back(level);
  }

  SceneNeeds snow{"Level3"};
  snow.objects = needs({"Trans", "HatBtn", "BowBtn", "HandBtn", "ScarfBtn", "BtnBtn", "MusicBtn", "DownloadBtn",
                        "ReLoadBtn", "MG_btn", "CatBtns", "Top UI", "Right_UI", "Left_UI", "AD-bg", "AD-pad",
                        "AD-check", "AD-not", "Quit", "DoneBtn", "Audio Source"});
  snow.objects.push_back({"SnowMan_", 6});
  snow.objects.push_back({"PanelItem_L", 6});
  snow.objects.push_back({"PanelItem_R", 6});
  snow.objects.push_back({"Elsa", 6});
  snow.objects.push_back({"Anna", 6});
  snow.tapped = {"HatBtn", "BowBtn", "HandBtn", "ScarfBtn", "BtnBtn", "MusicBtn", "MGBtn", "fbBtn", "ReLoadBtn",
                 "DownloadBtn", "DoneBtn"};
  snow.object_fields = {"S_lock", "H_lock"};
  snow.template_fields = {"Snow_decor_FX", "btn_fx"};
  snow.clips = {{"Trans", "Trans_in"}, {"Trans", "Trans_out"}};
  snow.sprites = {"Sprites/Level3/DeHat", "Sprites/Level3/DeBow", "Sprites/Level3/DeHand", "Sprites/Level3/DeScarf",
                  "Sprites/Level3/DEBtn"};
  snow.sounds = {"dollin"};
  const std::pair<const char*, const char*> pages[] = {
      {"PHat", "Sprites/Level3/Hat"}, {"PBow", "Sprites/Level3/SMBow"}, {"PHan", "Sprites/Level3/SMHand"},
      {"PSca", "Sprites/Level3/SMScarf"}, {"PBtn", "Sprites/Level3/SBtn"}};
  for (int page = 0; page < 5; ++page)
    for (const char* panel : {"PanelItem_L", "PanelItem_R"})
      snow.items.push_back({panel, {page}, pages[page].first, {pages[page].second}});
  all.push_back(snow);

  // Every scene: the effect player, the dialog layer, the music button's icons, the click.
  for (auto& s : all) {
    s.tapped.insert(s.tapped.end(), kDialogButtons.begin(), kDialogButtons.end());
    if (s.scene.rfind("Level", 0) == 0 && s.scene != "LevelSelect")
      s.tapped.insert(s.tapped.end(), kPanelButtons.begin(), kPanelButtons.end());
    s.sprites.push_back("Sprites/UI/Music");
    s.sprites.push_back("Sprites/UI/Mute");
    s.sounds.push_back("click");
    s.sounds.push_back("PopupArrive");
  }
  return all;
}

// ---- walking a scene file ------------------------------------------------------------------------------------

void walk(const ObjectDef& o, bool active, const std::function<void(const ObjectDef&, bool)>& visit) {
  const bool on = active && o.active;
  visit(o, on);
  for (const auto& c : o.children) walk(c, on, visit);
}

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

  for (const SceneNeeds& need : requirements()) {
    const std::string file = scenes + "/" + need.scene + ".json";
    std::string error;
    auto parsed = eng::read_scene_file(file, error);
    if (!parsed) {
      problems.push_back({file, "", error});
      continue;
    }
    const SceneFile& s = *parsed;

    for (const Need& n : need.objects) {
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
      if (it == bound.end() || it->second.empty() || it->second[0] != '@')
        problems.push_back({file, f, "template field not assigned"});
      else if (!s.templates.count(it->second.substr(1)))
        problems.push_back({file, f, "template " + it->second + " does not exist"});
    }
    for (const auto& [object, clip] : need.clips) {
      const ObjectDef* o = find_any(s, object);
      if (!o || !o->anim || !o->anim->clips.count(clip)) problems.push_back({file, object, "no clip " + clip});
    }
    if (!need.costume_event_clip.empty()) {
      const auto slash = need.costume_event_clip.find('/');
      const ObjectDef* o = find_any(s, need.costume_event_clip.substr(0, slash));
      const std::string clip = need.costume_event_clip.substr(slash + 1);
      bool calls = false;
      if (o && o->anim && o->anim->clips.count(clip))
        for (const auto& e : o->anim->clips.at(clip)->events) calls |= e.call == "costumechange";
      if (!calls) problems.push_back({file, need.costume_event_clip, "no event calls costumechange"});
    }
    for (const auto& path : need.sprites) need_sprite(file, "", path);
    for (const auto& name : need.sounds) need_sound(file, name);
    for (const ItemShelf& shelf : need.items) {
      const ObjectDef* holder = find_any(s, shelf.holder);
      if (!holder) continue;
      int items = 0;
      for (int page : shelf.pages) {
        if (page >= static_cast<int>(holder->children.size())) continue;
        walk(holder->children[page], true, [&](const ObjectDef& o, bool) {
          if (o.name.rfind(shelf.prefix, 0) != 0) return;
          ++items;
          if (!o.collider) problems.push_back({file, o.name, "item without a collider"});
          if (last_char(o.name) == "0") problems.push_back({file, o.name, "item choice 0 is the default look"});
          for (const auto& base : shelf.bases) need_sprite(file, o.name, base + last_char(o.name));
        });
      }
      if (items == 0) problems.push_back({file, shelf.holder, "no " + shelf.prefix + " items"});
    }
    // Every sprite the scene data itself names.
    auto check_def = [&](const ObjectDef& root) {
      walk(root, true, [&](const ObjectDef& o, bool) {
        if (o.sprite && !o.sprite->path.empty()) need_sprite(file, o.name, o.sprite->path);
        if (o.sound && !o.sound->clip.empty() && o.sound->clip.rfind("Audio/", 0) == 0)
          need_sound(file, o.sound->clip.substr(6));
        if (o.anim)
          for (const auto& [name, clip] : o.anim->clips)
            for (const auto& t : clip->tracks)
              if (t.prop == eng::AnimProp::Sprite)
                for (const auto& k : t.keys) need_sprite(file, o.name + " clip " + name, k.text);
      });
    };
    for (const auto& root : s.objects) check_def(root);
    for (const auto& [name, t] : s.templates) check_def(t);
  }
  return problems;
}

}  // namespace content
