/*
 * Switches marks on and off by looking up a direct child by name and setting it active or not.
 */
#include "kit/marks.hpp"

namespace kit {

eng::Obj child_named(eng::Obj parent, const std::string& name) {
  // The first of several children with the same name wins, and grandchildren are not searched.
  for (int i = 0; i < parent.child_count(); ++i)
    if (parent.child(i).name() == name) return parent.child(i);
  return {};
}

void show_worn(eng::Obj item, bool worn) { child_named(item, kWornMark).set_active(worn); }

void mark_chosen(std::span<const eng::Obj> buttons, eng::Obj chosen) {
  for (const eng::Obj& b : buttons) child_named(b, kChosenMark).set_active(b == chosen);
}

void show_coming(eng::Obj button, bool on) { child_named(button, kComingMark).set_active(on); }

}  // namespace kit
