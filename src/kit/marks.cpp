#include "kit/marks.hpp"

namespace kit {

eng::Obj child_named(eng::Obj parent, const std::string& name) {
  for (int i = 0; i < parent.child_count(); ++i)
    if (parent.child(i).name() == name) return parent.child(i);
  return {};
}

void mark_worn(eng::Obj shelf, std::initializer_list<WornPart> parts) {
  for (int p = 0; p < shelf.child_count(); ++p) {
    const eng::Obj page = shelf.child(p);
    for (int i = 0; i < page.child_count(); ++i) {
      const eng::Obj item = page.child(i);
      const std::string& name = item.name();
      for (const WornPart& wp : parts) {
        if (name.rfind(wp.prefix, 0) != 0) continue;
        const std::string worn = wp.part.sprite_name();
        child_named(item, kWornMark).set_active(wp.part.active() && !worn.empty() && worn.back() == name.back());
        break;
      }
    }
  }
}

void mark_chosen(std::span<const eng::Obj> buttons, eng::Obj chosen) {
  for (const eng::Obj& b : buttons) child_named(b, kChosenMark).set_active(b == chosen);
}

void show_coming(eng::Obj button, bool on) { child_named(button, kComingMark).set_active(on); }

}  // namespace kit
