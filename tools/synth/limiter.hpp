#pragma once

#include <vector>

#include "audio.hpp"

namespace synth {

struct Limiter {
  double ceiling = 1.0;      // linear true-peak level nothing may pass
  double look_ahead = 0.005; // seconds over which the gain ramps down before a peak
  double release = 0.12;     // seconds for the gain to recover most of the way
};

// Turns the level down around true peaks above the ceiling and back up after them, smoothly enough not to be
// heard as clipping. Works in place and returns the gain it applied to each frame (1 where it left the sound).
std::vector<double> limit_true_peaks(const Limiter& limiter, Channels& audio, int sample_rate, bool loop);

}  // namespace synth
