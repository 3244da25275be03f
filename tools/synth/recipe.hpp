// A sound recipe: instruments, the notes they play and the room they play in.
// Times here are seconds; the file may give them in beats (see README.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { sine, triangle };

struct Partial {
  double ratio = 1.0;   // of the note's frequency
  double gain = 1.0;
  double decay = 0.0;   // seconds to fall by 60 dB; 0 keeps it steady
  double detune = 0.0;  // cents, for slow beating in pads
  Wave wave = Wave::sine;
};

struct Envelope {
  double attack = 0.005;
  double decay = 0.0;    // time from full level down to sustain
  double sustain = 1.0;
  double release = 0.05;
};

// Band-passed white noise whose centre slides across the note, for whooshes.
struct Noise {
  double gain = 0.0;
  double from_hz = 1000.0;
  double to_hz = 1000.0;
  double q = 1.0;
};

struct Instrument {
  std::string name;
  std::vector<Partial> partials;
  Envelope env;
  Noise noise;
  double vibrato_rate = 0.0;   // Hz
  double vibrato_cents = 0.0;
};

struct Note {
  int instrument = 0;    // index into Recipe::instruments
  double at = 0.0;       // seconds
  double dur = 0.1;      // seconds until the release starts
  double freq = 440.0;   // Hz at the start
  double to_freq = 0.0;  // Hz at the end of the glide; 0 means no glide
  double glide = 0.0;    // seconds; 0 glides over the whole duration
  double vel = 1.0;
  double pan = 0.0;      // -1 left .. 1 right
};

struct Reverb {
  double mix = 0.0;      // wet level added to the dry signal
  double size = 0.7;     // 0..1, longer tail when larger
  double damp = 0.5;     // 0..1, darker tail when larger
  double width = 1.0;    // stereo spread of the tail
  double predelay = 0.0; // seconds
};

struct Delay {
  double time = 0.0;     // seconds; 0 disables it
  double feedback = 0.0;
  double mix = 0.0;
  double tone = 0.5;     // 0..1, how much each echo is darkened
};

struct Recipe {
  int channels = 1;
  double length = 0.0;   // seconds of output
  bool loop = false;     // tails wrap around to the start
  std::uint64_t seed = 1;
  double peak_db = -14.0;                // used when no loudness is asked for
  std::optional<double> loudness_lufs;   // integrated loudness to master to
  double true_peak_db = -1.0;            // ceiling for true peaks when mastering to a loudness
  double fade_out = 0.01; // seconds; non-looping sounds always end at zero
  std::vector<Instrument> instruments;
  std::vector<Note> notes;
  Reverb reverb;
  Delay delay;
};

// Throws std::runtime_error naming the offending key or value.
Recipe parse_recipe(const nlohmann::json& doc);
Recipe load_recipe(const std::filesystem::path& file);

}  // namespace synth
