#pragma once
// Which taps a scene takes, and the click pop every tapped object gives: shared by the scene kit and the dialogs
// it holds.

#include "engine/obj.hpp"
#include "engine/sequence.hpp"

namespace kit {

// Which taps a scene takes: its own ("canclick"), only the dialog layer's ("ADD_click"), or none.
enum class Taps { none, game, dialog };

// The click pop: shrinks to 0.85 and back, each half `half_time` long. Ends when the object is full size again.
eng::Sequence pop(eng::Obj target, float half_time = 0.1f);

}  // namespace kit
