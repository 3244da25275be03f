#include "kit/scene_names.hpp"
#include "scenes/dress_up/dress_up_level.hpp"

namespace dress_up {

using state::Outfit;

const Doll kElsa{
    .scene = scenes::kElsaLevel,
    .name = "Elsa",
    .part_letter = "E",
    .doll = state::DollName::elsa,
    .level = state::Level::elsa,
    .dress = {"CED", "Sprites/Elsa/EDress", "Sprites/Elsa/EDeDress", nullptr, nullptr, &Outfit::dress},
    .hair = {"CEH", "Sprites/Elsa/EHair", "Sprites/Elsa/EDeHair", "Sprites/Elsa/EBHair", "Sprites/Elsa/EDeBHair",
             &Outfit::hair},
    .necklace = {"CEC", "Sprites/Elsa/EChain", nullptr, nullptr, nullptr, &Outfit::necklace},
    .earrings = {"CES", "Sprites/Elsa/EStud", nullptr, nullptr, nullptr, &Outfit::earrings},
    .dresses_group = state::ItemGroup::elsa_dresses,
    .hair_group = state::ItemGroup::elsa_hair,
    .accessories_group = state::ItemGroup::elsa_accessories,
    // The curtain opens by itself in this scene.
    .opening = {.curtain = kit::Curtain::already_opening, .wait = 2.5},
    .take_off_shows_done = true,
    .logs_page_after_prev = true,
    .logs_shelf_after_hair = false,
};

const Doll kAnna{
    .scene = scenes::kAnnaLevel,
    .name = "Anna",
    .part_letter = "A",
    .doll = state::DollName::anna,
    .level = state::Level::anna,
    .dress = {"CAD", "Sprites/Anna/ADress", "Sprites/Anna/ADeDress", nullptr, nullptr, &Outfit::dress},
    .hair = {"CAH", "Sprites/Anna/AHair", "Sprites/Anna/ADeHair", "Sprites/Anna/ABHair", "Sprites/Anna/ADeBHair",
             &Outfit::hair},
    .necklace = {"CAC", "Sprites/Anna/AChain", nullptr, nullptr, nullptr, &Outfit::necklace},
    .earrings = {"CAS", "Sprites/Anna/AStud", nullptr, nullptr, nullptr, &Outfit::earrings},
    .dresses_group = state::ItemGroup::anna_dresses,
    .hair_group = state::ItemGroup::anna_hair,
    .accessories_group = state::ItemGroup::anna_accessories,
    .opening = {.curtain = kit::Curtain::opens, .wait = 2.0},
    .take_off_shows_done = false,
    .logs_page_after_prev = false,
    .logs_shelf_after_hair = true,
};

}  // namespace dress_up
