#include "voice.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bandpass.hpp"
#include "envelope.hpp"
#include "random.hpp"

namespace synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = kSampleRate;
// -60 dB expressed as a natural log, for decay times given as "seconds to fall 60 dB".
constexpr double kLn1000 = 6.907755278982137;

// Fades out anything close to Nyquist instead of letting it fold back as a whistle.
double alias_guard(double hz) {
  constexpr double kStart = 0.40 * kRate;
  constexpr double kStop = 0.45 * kRate;
  if (hz <= kStart) return 1.0;
  if (hz >= kStop) return 0.0;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (hz - kStart) / (kStop - kStart));
}

// Band-limited triangle from its odd harmonics; soft enough to sit next to the sines.
double triangle(double phase, double hz) {
  constexpr int kHarmonics = 8;
  const double s1 = std::sin(phase);
  const double c2 = 2.0 * std::cos(2.0 * phase);
  double prev = -s1;  // sin(-phase)
  double cur = s1;
  double sum = 0.0;
  for (int k = 0; k < kHarmonics; ++k) {
    const int n = 2 * k + 1;
    const double w = alias_guard(hz * n);
    if (w == 0.0) break;
    sum += ((k % 2) ? -1.0 : 1.0) * w * cur / double(n * n);
    const double next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return sum * (8.0 / (std::numbers::pi * std::numbers::pi));
}

}  // namespace

std::vector<float> render_voice(const Instrument& inst, const Note& note, std::uint64_t seed) {
  const double end = envelope_end(inst.env, note.dur);
  const std::size_t frames = static_cast<std::size_t>(std::ceil(end * kRate)) + 1;
  std::vector<float> out(frames, 0.0f);

  const double glide = note.glide > 0.0 ? note.glide : note.dur;
  const double glide_octaves = note.to_freq > 0.0 ? std::log2(note.to_freq / note.freq) : 0.0;
  const double sweep_octaves = std::log2(inst.noise.to_hz / inst.noise.from_hz);

  std::vector<double> phase(inst.partials.size(), 0.0);
  std::vector<double> detune(inst.partials.size());
  std::vector<double> decay_rate(inst.partials.size());
  for (std::size_t p = 0; p < inst.partials.size(); ++p) {
    detune[p] = std::exp2(inst.partials[p].detune / 1200.0);
    decay_rate[p] = inst.partials[p].decay > 0.0 ? kLn1000 / inst.partials[p].decay : 0.0;
  }

  Random rng(seed);
  BandPass band1;
  BandPass band2;

  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double level = envelope_level(inst.env, t, note.dur);

    double hz = note.freq * std::exp2(glide_octaves * std::min(t / glide, 1.0));
    if (inst.vibrato_cents > 0.0) {
      hz *= std::exp2(inst.vibrato_cents / 1200.0 * std::sin(kTwoPi * inst.vibrato_rate * t));
    }

    double sample = 0.0;
    for (std::size_t p = 0; p < inst.partials.size(); ++p) {
      const Partial& part = inst.partials[p];
      const double phz = hz * part.ratio * detune[p];
      double amp = part.gain * alias_guard(phz);
      if (decay_rate[p] > 0.0) amp *= std::exp(-decay_rate[p] * t);
      sample += amp * (part.wave == Wave::Sine ? std::sin(phase[p]) : triangle(phase[p], phz));
      phase[p] = std::fmod(phase[p] + kTwoPi * phz / kRate, kTwoPi);
    }

    if (inst.noise.gain != 0.0) {
      const double centre = std::min(inst.noise.from_hz * std::exp2(sweep_octaves * std::min(t / note.dur, 1.0)),
                                     0.45 * kRate);
      // Two passes for a rounder band; white noise through one pass still hisses.
      const double white = rng.bipolar();
      const double band = band2.process(band1.process(white, centre, inst.noise.q, kRate), centre,
                                        inst.noise.q, kRate);
      sample += inst.noise.gain * band;
    }

    out[i] = static_cast<float>(sample * level * note.vel);
  }
  return out;
}

}  // namespace synth
