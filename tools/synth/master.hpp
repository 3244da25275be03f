#pragma once

#include "audio.hpp"
#include "recipe.hpp"

namespace synth {

// The mix at its final level, full scale at 1: its loudest sample at peak_db, or its integrated loudness at
// loudness_lufs with true peaks held at or under true_peak_db. A mono sound is measured as heard from both
// speakers, since the game plays it on a stereo output. Throws when the recipe cannot get there gently.
Channels master(const Recipe& recipe, const Channels& mix);

}  // namespace synth
