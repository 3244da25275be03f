/*
 * Builds the names of a doll's fields, sprites and shelf items from its folder, its letter and a
 * table of part spellings, and uses them to move between an outfit and the objects that show it.
 * Dressing goes from choice to sprite path to object; reading back goes from an object's sprite
 * path to an item number. Both directions build on sprite_base, so a change to the naming affects
 * both.
 */
#include "kit/dolls.hpp"

#include "kit/items.hpp"

namespace kit {

const Doll kElsa{.name = state::DollName::elsa, .object = "Elsa", .letter = "E", .folder = "Sprites/Elsa/"};
const Doll kAnna{.name = state::DollName::anna, .object = "Anna", .letter = "A", .folder = "Sprites/Anna/"};

namespace {
struct PartSpelling {
  const char* field;       // after the doll's letter, in fields and sprites
  bool has_default;        // a default sprite: the letter, "De" and the field
  const char* shelf;       // after "C" and the doll's letter in its shelf items' names; nullptr: no shelf items
};
// In Part's order.
constexpr PartSpelling kSpellings[] = {
    {"Dress", true, "D"}, {"Hair", true, "H"}, {"BHair", true, nullptr}, {"Stud", false, "S"}, {"Chain", false, "C"},
};
// The part's value is the row index, unchecked: a new part needs its row at the same position.
const PartSpelling& spelling(Part p) { return kSpellings[static_cast<std::size_t>(p)]; }
}  // namespace

std::string part_field(const Doll& doll, Part part) { return std::string(doll.letter) + spelling(part).field; }

std::string sprite_base(const Doll& doll, Part part) { return doll.folder + part_field(doll, part); }

// Item 3 of Elsa's hair is "Sprites/Elsa/EHair3"; her default hair is "Sprites/Elsa/EDeHair".
std::string item_sprite(const Doll& doll, Part part, int item) { return sprite_base(doll, part) + std::to_string(item); }

std::optional<std::string> default_sprite(const Doll& doll, Part part) {
  if (!spelling(part).has_default) return std::nullopt;
  return std::string(doll.folder) + doll.letter + "De" + spelling(part).field;
}

// Tests whether a choice is present, not its number, so item 0 still counts as chosen. Without a
// choice, earrings and necklace have no sprite at all.
std::optional<std::string> look_sprite(const Doll& doll, Part part, state::Choice choice) {
  if (choice) return item_sprite(doll, part, *choice);
  return default_sprite(doll, part);
}

// Elsa's dresses give "CED", Anna's necklaces "CAC".
std::optional<std::string> shelf_prefix(const Doll& doll, Part part) {
  if (!spelling(part).shelf) return std::nullopt;
  return std::string("C") + doll.letter + spelling(part).shelf;
}

// Hair and back hair share one choice, so writing through either changes both.
state::Choice& state_choice(state::Outfit& outfit, Part part) {
  switch (part) {
    case Part::dress: return outfit.dress;
    case Part::hair:
    case Part::back_hair: return outfit.hair;
    case Part::earrings: return outfit.earrings;
    case Part::necklace: return outfit.necklace;
  }
  return outfit.dress;
}

state::Choice state_choice(const state::Outfit& outfit, Part part) {
  // The copy lets the switch above serve const outfits too; the choice is returned by value, so
  // nothing refers to the copy afterwards.
  state::Outfit copy = outfit;
  return state_choice(copy, part);
}

void bind_doll_parts(eng::SceneScript::Fields& f, const Doll& doll, DollParts& parts) {
  // The fields keep pointers into parts, which must stay in place for as long as they are used.
  for (Part p : kParts) f.objects[part_field(doll, p)] = &parts[p];
}

void add_doll_part_fields(SceneNeeds& needs, const Doll& doll) {
  for (Part p : kParts) needs.object_fields.push_back(part_field(doll, p));
}

namespace {
// The choice that a part follows: the back hair follows the hair.
Part choice_of(Part p) { return p == Part::back_hair ? Part::hair : p; }
}  // namespace

void put_on(DollParts& parts, const Doll& doll, const state::Outfit& outfit,
            const std::function<const eng::Sprite*(const std::string&)>& load, PutOnOptions options) {
  for (Part p : kParts) {
    // Both sides are mapped, so asking for either hair part alone updates the two together.
    if (options.only && choice_of(p) != choice_of(*options.only)) continue;
    if (const auto sprite = look_sprite(doll, p, state_choice(outfit, p))) {
      parts[p].set_sprite(load(*sprite));
      // Only parts without a default can be hidden below for lack of a choice, so only these are
      // turned back on; the others keep their active state.
      if (options.show_chosen && !default_sprite(doll, p)) parts[p].set_active(true);
    } else {
      parts[p].set_active(false);
    }
  }
}

state::Outfit shown_outfit(const DollParts& parts, const Doll& doll) {
  state::Outfit outfit;
  for (Part p : kParts) {
    // It would write to the same choice as the hair and overwrite what was read there.
    if (p == Part::back_hair) continue;
    const eng::Sprite* sprite = parts[p].sprite();
    if (parts[p].active() && sprite) state_choice(outfit, p) = item_number(sprite->path, sprite_base(doll, p));
  }
  return outfit;
}

// Elsa with hair 2 and nothing else chosen gives EDeDress, EHair2 and EBHair2 from her folder.
std::vector<std::string> outfit_sprites(const Doll& doll, const state::Outfit& outfit) {
  std::vector<std::string> paths;
  for (Part p : kParts)
    if (const auto sprite = look_sprite(doll, p, state_choice(outfit, p))) paths.push_back(*sprite);
  return paths;
}

}  // namespace kit
