#pragma once
// Marks that show a child what is chosen or coming: the items a doll wears on its shelf, the category shown, the
// level about to open. A mark is a child of what it marks, found by its name, switched on and off.

#include <span>
#include <string>

#include "engine/world.hpp"

namespace kit {

inline constexpr const char* kWornMark = "Worn";        // on a shelf item
inline constexpr const char* kChosenMark = "Chosen";    // on a category button
inline constexpr const char* kComingMark = "Twinkle";   // on a level button before its unlock

// The child of that name, active or not; none if there is no such child.
eng::Obj child_named(eng::Obj parent, const std::string& name);

// A shelf item's worn mark, on while the doll wears the item.
void show_worn(eng::Obj item, bool worn);

// Of a row of buttons, the chosen one shows its mark; the others hide theirs.
void mark_chosen(std::span<const eng::Obj> buttons, eng::Obj chosen);

// A level button's twinkle, on while the child waits for the level to open.
void show_coming(eng::Obj button, bool on);

}  // namespace kit
