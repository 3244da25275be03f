#pragma once
// The two dolls, written once: each doll's letter and sprite folder, and its five parts as the scene files name
// them in their fields ("EDress", "AHair", "EBHair", "AStud", "EChain"), their sprites ("Sprites/Elsa/EDress3",
// the default look "Sprites/Elsa/EDeDress") and the shelf items that dress them ("CED3"). The title, the dress-up
// levels and the showcase all read them from here.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/script.hpp"
#include "kit/scene_needs.hpp"
#include "state/game_state.hpp"

namespace kit {

// A doll's parts, in the order the costume changes put them on.
enum class Part : std::uint8_t { dress, hair, back_hair, earrings, necklace };
inline constexpr std::array kParts = {Part::dress, Part::hair, Part::back_hair, Part::earrings, Part::necklace};

struct Doll {
  state::DollName name;
  const char* object;  // the doll's object in the dress-up level and the showcase
  const char* letter;  // begins its part fields, its sprites and (after "C") its shelf items
  const char* folder;  // its sprites
};
extern const Doll kElsa;
extern const Doll kAnna;
inline constexpr std::array kDolls = {&kElsa, &kAnna};

// The scene's field that holds a part ("EDress").
std::string part_field(const Doll& doll, Part part);
// The sprites of a part's items without their number ("Sprites/Elsa/EDress").
std::string sprite_base(const Doll& doll, Part part);
// The sprite of item `item` on a part ("Sprites/Elsa/EDress3").
std::string item_sprite(const Doll& doll, Part part, int item);
// The part's default look ("Sprites/Elsa/EDeDress"); none for earrings and necklace, which the default look hides.
std::optional<std::string> default_sprite(const Doll& doll, Part part);
// What a part shows for a choice: the item's sprite, its default sprite, or none (the part is hidden).
std::optional<std::string> look_sprite(const Doll& doll, Part part, state::Choice choice);
// The shelf items' name prefix for a part ("CED"); none for the back hair, which follows the hair.
std::optional<std::string> shelf_prefix(const Doll& doll, Part part);
// The outfit choice a part follows (the back hair follows the hair).
state::Choice state_choice(const state::Outfit& outfit, Part part);
state::Choice& state_choice(state::Outfit& outfit, Part part);

// A doll's parts in a scene, bound from the scene's fields.
struct DollParts {
  std::array<eng::Obj, kParts.size()> objects;
  eng::Obj& operator[](Part p) { return objects[static_cast<std::size_t>(p)]; }
  const eng::Obj& operator[](Part p) const { return objects[static_cast<std::size_t>(p)]; }
};
void bind_doll_parts(eng::SceneScript::Fields& f, const Doll& doll, DollParts& parts);
void add_doll_part_fields(SceneNeeds& needs, const Doll& doll);

struct PutOnOptions {
  // Only the parts that follow this part's choice (the hair brings the back hair); none: every part.
  std::optional<Part> only;
  // A part that the default look hides (earrings, necklace) is switched on when chosen; otherwise it keeps the
  // shown state that the scene gave it.
  bool show_chosen = false;
};
// Puts an outfit on a doll's parts in part order: each part shows its choice's sprite or its default look; a part
// with neither is hidden. The one place a part's sprite comes from an outfit.
void put_on(DollParts& parts, const Doll& doll, const state::Outfit& outfit,
            const std::function<const eng::Sprite*(const std::string&)>& load, PutOnOptions options = {});
// What a doll's parts show as an outfit, read once from their sprites (the scene's look at scene start): a hidden
// part, a default look or a sprite of no item is no choice; the hair is read from the front hair.
state::Outfit shown_outfit(const DollParts& parts, const Doll& doll);
// Every sprite an outfit shows, in part order.
std::vector<std::string> outfit_sprites(const Doll& doll, const state::Outfit& outfit);

}  // namespace kit
