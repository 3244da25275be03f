// Loudness as ITU-R BS.1770 / EBU R128 meters read it: K-weighted, gated, integrated; and the true peak.
#pragma once

#include <array>
#include <vector>

#include "audio.hpp"

namespace synth {

// y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2]
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The two stages of the K-weighting (the head's high shelf, then the RLB high-pass), designed for any sample rate
// from their analogue prototypes; at 48 kHz they are the coefficients printed in BS.1770.
std::array<Biquad, 2> k_weighting(double sample_rate);

struct MeterOptions {
  // The sound repeats: the filters start warm from its end, blocks and the true-peak interpolation wrap round.
  bool loop = false;
  // A mono file heard from both speakers of a stereo output (as the game plays effects): counted in both, +3 dB.
  bool mono_on_two_speakers = false;
};

// Gated integrated loudness in LUFS (-inf when every block is below the absolute gate). A sound shorter than one
// 400 ms block is padded with silence to one block, so it reads as its momentary loudness.
double integrated_loudness(const Channels& audio, int sample_rate, MeterOptions options = {});

// The largest magnitude of the signal 4x oversampled (samples included), as a linear level; 1 is full scale.
double true_peak(const Channels& audio, bool loop = false);

// Per frame i, the largest magnitude over all channels at i and at the three oversampled points after it. A
// non-looping sound is silent beyond its ends, where its last ripples may still peak: those points are folded
// into its first and last frames.
std::vector<float> true_peak_envelope(const Channels& audio, bool loop = false);

double to_db(double level);

}  // namespace synth
