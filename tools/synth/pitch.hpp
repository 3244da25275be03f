#pragma once

#include <string_view>

namespace synth {

// "A4" is 440 Hz; accepts sharps and flats ("F#5", "Bb3") and octaves -1..9.
// Throws std::runtime_error on anything else.
double note_to_midi(std::string_view name);

double midi_to_hz(double midi);

}  // namespace synth
