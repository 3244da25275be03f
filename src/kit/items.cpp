/*
 * Reads an item's number off the end of its name, and collects a page's children that have one.
 */
#include "kit/items.hpp"

#include <charconv>

namespace kit {

std::optional<int> item_number(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !name.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size());
  // No sign: "CED-1" is no item.
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int number = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Digits alone can still be too many for an int; such a name is no item.
  if (error != std::errc{}) return std::nullopt;
  return number;
}

// Keeps the order of the children, and two children with the same number both stay.
std::vector<NumberedItem> numbered_items(eng::Obj page, std::string_view prefix) {
  std::vector<NumberedItem> items;
  for (int i = 0; i < page.child_count(); ++i) {
    const eng::Obj item = page.child(i);
    if (const auto number = item_number(item.name(), prefix)) items.push_back({item, *number});
  }
  return items;
}

bool shows_sprite(eng::Obj part, std::string_view path) {
  const eng::Sprite* sprite = part.sprite();
  // An object without a sprite matches no path.
  return sprite && sprite->path == path;
}

}  // namespace kit
