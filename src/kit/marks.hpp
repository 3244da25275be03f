#pragma once
// Marks that show a child what is chosen: the items a doll wears on its shelf, the category shown.

#include <initializer_list>
#include <span>

#include "engine/world.hpp"

namespace kit {

// A doll part and the name prefix of the shelf items that dress it ("CED" for Elsa's dress).
struct WornPart {
  const char* prefix;
  eng::Obj part;
};

// Every item on the shelf's pages (its children's children) whose name starts with a part's prefix shows its mark,
// its first child, exactly while the part is shown wearing it: the part's sprite name ends in the item's last
// character, as the take-off test reads it.
void mark_worn(eng::Obj shelf, std::initializer_list<WornPart> parts);

// Of a row of buttons, the chosen one shows its mark, its first child; the others hide theirs.
void mark_chosen(std::span<const eng::Obj> buttons, eng::Obj chosen);

}  // namespace kit
