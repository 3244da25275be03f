#pragma once

#include <cstdint>
#include <vector>

#include "recipe.hpp"

namespace synth {

// One note, dry and mono, from its start to the end of its release; the first and last samples are zero.
std::vector<float> render_voice(const Instrument& inst, const Note& note, std::uint64_t seed);

}  // namespace synth
