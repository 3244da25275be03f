#pragma once
// Items on a shelf or a panel page, bound once at scene start: the scene files name an item by its category's
// prefix and its number ("CED3", "PHat5"); a script keeps the object and the number, and a tap goes to the row of
// the object hit.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/world.hpp"

namespace kit {

struct NumberedItem {
  eng::Obj object;
  int number;
};

// The number of an item named `prefix` and then a number ("CED12" after "CED": 12), or of a sprite named after
// its item ("Sprites/Elsa/EDress12" after "Sprites/Elsa/EDress"); none when the rest is not all digits. The game
// and the content checker read numbers only through this.
std::optional<int> item_number(std::string_view name, std::string_view prefix);

// The children of `page` named `prefix` and then a number, with that number; other children are left out.
std::vector<NumberedItem> numbered_items(eng::Obj page, std::string_view prefix);

// Whether an object shows the sprite of that path (hidden or not).
bool shows_sprite(eng::Obj part, std::string_view path);

}  // namespace kit
