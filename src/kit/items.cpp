/*
 * Picks numbered children out of a page by name, and compares a shown sprite by its path.
 */
#include "kit/items.hpp"

#include <charconv>

namespace kit {

std::vector<NumberedItem> numbered_items(eng::Obj page, std::string_view prefix) {
  std::vector<NumberedItem> items;
  for (int i = 0; i < page.child_count(); ++i) {
    const eng::Obj item = page.child(i);
    const std::string_view name = item.name();
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
    // The digits must run to the end of the name: with prefix "CED", "CED3" gives 3, while "CED3b"
    // or a number too large for int is skipped.
    if (error == std::errc{} && stop == end) items.push_back({item, number});
  }
  return items;
}

bool shows_sprite(eng::Obj part, std::string_view path) {
  const eng::Sprite* sprite = part.sprite();
  return sprite && sprite->path == path;
}

}  // namespace kit
