#pragma once

#include "audio.hpp"
#include "recipe.hpp"

namespace synth {

// Feedback echo, each repeat a little darker than the last. Works in place.
void apply_delay(const Delay& delay, Channels& audio);

}  // namespace synth
