#include "kit/scene_names.hpp"
#include "scenes/dress_up/dress_up_level.hpp"

namespace dress_up {

const DollLevel kElsaLevel{
    .scene = scenes::kElsaLevel,
    .doll = &kit::kElsa,
    .level = state::Level::elsa,
    .dresses_group = state::ItemGroup::elsa_dresses,
    .hair_group = state::ItemGroup::elsa_hair,
    .accessories_group = state::ItemGroup::elsa_accessories,
    // The curtain opens by itself in this scene.
    .opening = {.curtain = kit::Curtain::already_opening, .wait = 2.5},
    .take_off_shows_done = true,
    .debug_line = DebugLine::dress_page_after_prev,
};

const DollLevel kAnnaLevel{
    .scene = scenes::kAnnaLevel,
    .doll = &kit::kAnna,
    .level = state::Level::anna,
    .dresses_group = state::ItemGroup::anna_dresses,
    .hair_group = state::ItemGroup::anna_hair,
    .accessories_group = state::ItemGroup::anna_accessories,
    .opening = {.curtain = kit::Curtain::opens, .wait = 2.0},
    // Taking a dress or hair off leaves the Done button as it is.
    .take_off_shows_done = false,
    .debug_line = DebugLine::shelf_picture_after_hair,
};

}  // namespace dress_up
