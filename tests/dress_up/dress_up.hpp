#pragma once
// Shared steps and the two dolls of the dress-up levels' tests.

#include <string>

#include "harness/harness.hpp"
#include "scenes/dress_up/dress_up_level.hpp"
#include "state/game_state.hpp"

namespace dress {

// What a test needs to know of each doll, written out here rather than read from the game's table.
struct DollCase {
  const char* scene;
  const char* doll;     // scene object
  const char* letter;   // "E" or "A": item prefixes "C" + letter + category letter, sprites letter + part
  const char* folder;   // "Sprites/Elsa"
  double opening;       // seconds until taps count
  std::string* dress;
  std::string* hair;
  std::string* chain;
  std::string* stud;
  bool take_off_shows_done;
  int levels_after;
  bool* complete;
  bool* unlocked[3];  // the "dress", "hair" and "acc" groups
};

inline const DollCase kDolls[] = {
    {"Level1", "Elsa", "E", "Sprites/Elsa", 2.5, &PrincessGameManager::ElsaDress, &PrincessGameManager::ElsaHair,
     &PrincessGameManager::ElsaChain, &PrincessGameManager::ElsaStud, true, 2, &PrincessGameManager::level1complete,
     {&PrincessGameManager::dress1, &PrincessGameManager::hair3, &PrincessGameManager::acc5}},
    {"Level2", "Anna", "A", "Sprites/Anna", 2.0, &PrincessGameManager::AnnaDress, &PrincessGameManager::AnnaHair,
     &PrincessGameManager::AnnaChain, &PrincessGameManager::AnnaStud, false, 3,
     &PrincessGameManager::level2complete,
     {&PrincessGameManager::L2_dress2, &PrincessGameManager::L2_hair2, &PrincessGameManager::L2_acc4}},
};

inline dress_up::DressUpLevel& level(test::Harness& h) {
  return *static_cast<dress_up::DressUpLevel*>(h.engine().script());
}

// Boots the doll's level and waits until its opening has handed the taps over.
inline test::Harness& open(test::Harness& h, const DollCase& d) {
  h.advance(d.opening + 0.05);
  return h;
}

// A doll part by child index: 1 dress, 2 front hair, 3 back hair, 4 earrings, 5 necklace.
inline eng::Obj part(test::Harness& h, const DollCase& d, int child) {
  return h.obj(std::string(d.doll) + "/" + std::to_string(child));
}

}  // namespace dress
