/*
 * Converts note names to MIDI numbers and MIDI numbers to equal-tempered frequencies.
 */
#include "pitch.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace synth {

double note_to_midi(std::string_view name) {
  auto fail = [&] { throw std::runtime_error("bad pitch \"" + std::string(name) + "\""); };
  if (name.size() < 2) fail();

  // Semitones above C, since octave numbers change at C: A4 is 12 * (4 + 1) + 9 = 69.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') fail();
  int semitone = kSemitone[letter - 'A'];

  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    // This may go below 0 and cross into the octave beneath: Cb4 is 60 - 1 = 59, the same as B3.
    --semitone;
    ++i;
  }

  std::string_view octave_text = name.substr(i);
  bool negative = !octave_text.empty() && octave_text[0] == '-';
  if (negative) octave_text.remove_prefix(1);
  if (octave_text.size() != 1 || octave_text[0] < '0' || octave_text[0] > '9') fail();
  int octave = octave_text[0] - '0';
  if (negative) {
    if (octave != 1) fail();
    octave = -1;
  }
  return 12.0 * (octave + 1) + semitone;
}

double midi_to_hz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

}  // namespace synth
