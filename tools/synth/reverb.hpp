#pragma once

#include "audio.hpp"
#include "recipe.hpp"

namespace synth {

// A small room of parallel combs and series all-passes, one network per output channel. Works in place; the
// tail is cut at the end of the buffer, so callers leave room for it (or wrap it, for loops).
void apply_reverb(const Reverb& reverb, Channels& audio);

// Seconds until the tail of an impulse has fallen by `decibels`, set by the slowest comb.
double reverb_tail(const Reverb& reverb, double decibels);

}  // namespace synth
