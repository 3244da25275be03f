#pragma once
// A doll's parts as the scene files name them in their fields: the doll's letter ("E" for Elsa, "A" for Anna)
// and the part ("EDress", "AHair", "EBHair", "AStud", "EChain"). The title, the dress-up levels and the showcase
// all bind them this way.

#include <string>

#include "engine/script.hpp"
#include "kit/scene_needs.hpp"

namespace kit {

struct DollParts {
  eng::Obj dress, hair, back_hair, earrings, necklace;
};

inline void bind_doll_parts(eng::SceneScript::Fields& f, const std::string& letter, DollParts& parts) {
  f.objects[letter + "Dress"] = &parts.dress;
  f.objects[letter + "Hair"] = &parts.hair;
  f.objects[letter + "BHair"] = &parts.back_hair;
  f.objects[letter + "Stud"] = &parts.earrings;
  f.objects[letter + "Chain"] = &parts.necklace;
}

inline void add_doll_part_fields(SceneNeeds& needs, const std::string& letter) {
  for (const char* part : {"Dress", "Hair", "BHair", "Stud", "Chain"}) needs.object_fields.push_back(letter + part);
}

}  // namespace kit
