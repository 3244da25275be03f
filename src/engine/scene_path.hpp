#pragma once
// "Name" or "Name/1/0": an object's name, then child indices, as scene files bind fields. A name may itself hold
// slashes only if no object has the shorter name, so the longest name is tried first. The engine resolves paths on
// its live objects and the content checker on a scene file's, both through this.

#include <charconv>
#include <string_view>

namespace eng {

// `named(name)` gives the object of that name or a null one; `child(node, i)` its child i, or a null one.
template <class Node, class Named, class Child>
Node resolve_scene_path(std::string_view path, Named named, Child child) {
  constexpr auto npos = std::string_view::npos;
  for (std::size_t cut = path.size(); cut != npos && cut > 0; cut = path.rfind('/', cut - 1)) {
    Node found = named(path.substr(0, cut));
    std::size_t at = cut;
    while (found && at < path.size()) {
      const std::size_t next = path.find('/', at + 1);
      const std::string_view part = path.substr(at + 1, next == npos ? npos : next - at - 1);
      int index = -1;
      const auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), index);
      const bool number = !part.empty() && error == std::errc{} && stop == part.data() + part.size() && index >= 0;
      found = number ? child(found, index) : Node{};
      at = next == npos ? path.size() : next;
    }
    if (found) return found;
  }
  return Node{};
}

}  // namespace eng
