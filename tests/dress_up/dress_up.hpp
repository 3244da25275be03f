#pragma once
// Shared steps and the two dolls of the dress-up levels' tests.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "harness/harness.hpp"
#include "harness/timings.hpp"
#include "scenes/dress_up/dress_up_level.hpp"
#include "state/game_state.hpp"

namespace dress {

// What a test needs to know of each doll, written out here rather than read from the game's table.
struct DollCase {
  const char* scene;
  const char* doll;    // scene object
  const char* letter;  // "E" or "A": item prefixes "C" + letter + category letter, sprites letter + part
  const char* folder;  // "Sprites/Elsa"
  double opening;      // seconds until taps count
  state::DollName name;
  bool take_off_shows_done;
  state::Level level;
  state::Level levels_after;  // the level select's open level once the doll is done
  state::ItemGroup groups[3];  // the "dress", "hair" and "acc" groups
  state::ItemGroup other_dolls_dresses;
};

inline const DollCase kDolls[] = {
    {"Level1", "Elsa", "E", "Sprites/Elsa", 2.5, state::DollName::elsa, true, state::Level::elsa, state::Level::anna,
     {state::ItemGroup::elsa_dresses, state::ItemGroup::elsa_hair, state::ItemGroup::elsa_accessories},
     state::ItemGroup::anna_dresses},
    {"Level2", "Anna", "A", "Sprites/Anna", 2.0, state::DollName::anna, false, state::Level::anna, state::Level::snowman,
     {state::ItemGroup::anna_dresses, state::ItemGroup::anna_hair, state::ItemGroup::anna_accessories},
     state::ItemGroup::elsa_dresses},
};

// Only the script's public members (taps, Back, the quit dialog) are read through this.
inline dress_up::DressUpLevel& level(test::Harness& h) {
  return *static_cast<dress_up::DressUpLevel*>(h.inspect().script());
}

inline state::Outfit& outfit(test::Harness& h, const DollCase& d) { return h.state().outfit(d.name); }
// Dress, hair, necklace and earrings as four characters, as the trace spells them: "0000" is the scene's look.
inline std::string worn_choices(const state::Outfit& o) {
  std::string s;
  for (const state::Choice& c : {o.dress, o.hair, o.necklace, o.earrings}) s += c ? std::to_string(*c) : "0";
  return s;
}
inline bool completed(test::Harness& h, const DollCase& d) { return h.state().is_complete(d.level); }

// Boots the doll's level and waits until its opening has handed the taps over.
inline test::Harness& open(test::Harness& h, const DollCase& d) {
  h.advance(d.opening + 0.05);
  return h;
}

// A reward arrives from the ads service's thread, as after a watched video. The title's ads manager has the game
// listen; a level booted on its own has to do it here.
inline void grant_reward(test::Harness& h) {
  h.game().rewards().listen(h.game().ads().video());
  h.ads().grant_reward();
}

// A doll part by child index: 1 dress, 2 front hair, 3 back hair, 4 earrings, 5 necklace.
inline eng::Obj part(test::Harness& h, const DollCase& d, int child) {
  return h.obj(std::string(d.doll) + "/" + std::to_string(child));
}

// A copy of the doll's scene, named the scene's name and `suffix`, in which each object named in `patches` takes
// that JSON merge patch ({"name": "CED12"}, {"sprite": {"path": ...}}). Returns the folder to give the harness.
inline std::string scene_copy(const DollCase& d, const std::string& suffix,
                              const std::map<std::string, nlohmann::json>& patches) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("dress-up-tests-" + std::to_string(::getpid()) + "-" + d.scene + suffix);
  std::filesystem::create_directories(root / "scenes");
  std::ifstream in(std::string(GAME_ASSET_DIR) + "/scenes/" + d.scene + ".json");
  nlohmann::json scene = nlohmann::json::parse(in);
  std::size_t changed = 0;
  const auto edit = [&](auto& self, nlohmann::json& o) -> void {
    if (auto it = patches.find(o.value("name", "")); it != patches.end()) {
      o.merge_patch(it->second);
      ++changed;
    }
    if (o.contains("children"))
      for (auto& c : o["children"]) self(self, c);
  };
  for (auto& o : scene["objects"]) edit(edit, o);
  if (changed != patches.size())
    throw std::runtime_error("scene_copy: an object to change is not in " + std::string(d.scene));
  std::ofstream(root / "scenes" / (std::string(d.scene) + suffix + ".json")) << scene.dump();
  return root.string();
}

}  // namespace dress
