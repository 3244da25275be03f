#pragma once

#include "audio.hpp"
#include "recipe.hpp"

namespace synth {

// The finished mix before the final gain: notes, echo and room, wrapped if the recipe loops, faded out if not.
Channels render_mix(const Recipe& recipe);

// Brings the mix to the recipe's level (see master.hpp) and converts it to 16-bit PCM.
Audio to_pcm(const Recipe& recipe, const Channels& mix);

inline Audio render(const Recipe& recipe) { return to_pcm(recipe, render_mix(recipe)); }

}  // namespace synth
