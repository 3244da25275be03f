#include "scenes/dress_up/dress_up_level.hpp"

#include "state/game_state.hpp"

namespace dress_up {

using PGM = PrincessGameManager;

const Doll kElsa{
    .name = "Elsa",
    .dress = {"CED", "Sprites/Elsa/EDress", "Sprites/Elsa/EDeDress", nullptr, nullptr, &PGM::ElsaDress},
    .hair = {"CEH", "Sprites/Elsa/EHair", "Sprites/Elsa/EDeHair", "Sprites/Elsa/EBHair", "Sprites/Elsa/EDeBHair",
             &PGM::ElsaHair},
    .chain = {"CEC", "Sprites/Elsa/EChain", nullptr, nullptr, nullptr, &PGM::ElsaChain},
    .stud = {"CES", "Sprites/Elsa/EStud", nullptr, nullptr, nullptr, &PGM::ElsaStud},
    .dress_unlocked = &PGM::dress1,
    .hair_unlocked = &PGM::hair3,
    .acc_unlocked = &PGM::acc5,
    .opening = &DressUpLevel::transout,
    .levels_after = 2,
    .complete = &PGM::level1complete,
    .take_off_shows_done = true,
    .logs_page_after_prev = true,
    .logs_shelf_after_hair = false,
    .effect_player_clip = "Audio/bmusic",
    .has_selection_button = false,
};

const Doll kAnna{
    .name = "Anna",
    .dress = {"CAD", "Sprites/Anna/ADress", "Sprites/Anna/ADeDress", nullptr, nullptr, &PGM::AnnaDress},
    .hair = {"CAH", "Sprites/Anna/AHair", "Sprites/Anna/ADeHair", "Sprites/Anna/ABHair", "Sprites/Anna/ADeBHair",
             &PGM::AnnaHair},
    .chain = {"CAC", "Sprites/Anna/AChain", nullptr, nullptr, nullptr, &PGM::AnnaChain},
    .stud = {"CAS", "Sprites/Anna/AStud", nullptr, nullptr, nullptr, &PGM::AnnaStud},
    .dress_unlocked = &PGM::L2_dress2,
    .hair_unlocked = &PGM::L2_hair2,
    .acc_unlocked = &PGM::L2_acc4,
    .opening = &DressUpLevel::trans_out,
    .levels_after = 3,
    .complete = &PGM::level2complete,
    .take_off_shows_done = false,
    .logs_page_after_prev = false,
    .logs_shelf_after_hair = true,
    .effect_player_clip = "",
    .has_selection_button = true,
};

}  // namespace dress_up
