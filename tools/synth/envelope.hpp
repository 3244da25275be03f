#pragma once

#include "recipe.hpp"

namespace synth {

// Level 0..1 of a note t seconds after its start when held for dur seconds. Every segment is a half cosine, so
// the level has no corners: it rises from 0, eases to the sustain level and falls back to 0 at dur + release.
double envelope_level(const Envelope& env, double t, double dur);

inline double envelope_end(const Envelope& env, double dur) { return dur + env.release; }

}  // namespace synth
