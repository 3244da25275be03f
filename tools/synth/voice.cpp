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

  const std::size_t count = inst.partials.size();
  std::vector<double> phase(count, 0.0);
  std::vector<double> detune(count);
  std::vector<double> fall(count);       // per-sample decay factor
  std::vector<double> amplitude(count);  // gain times the decay so far
  for (std::size_t p = 0; p < count; ++p) {
    detune[p] = std::exp2(inst.partials[p].detune / 1200.0);
    fall[p] = inst.partials[p].decay > 0.0 ? std::exp(-kLn1000 / inst.partials[p].decay / kRate) : 1.0;
    amplitude[p] = inst.partials[p].gain;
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
    for (std::size_t p = 0; p < count; ++p) {
      // Far below 16-bit silence: not worth a sine.
      if (std::fabs(amplitude[p]) < 1e-7) continue;
      const Partial& part = inst.partials[p];
      const double phz = hz * part.ratio * detune[p];
      const double amp = amplitude[p] * alias_guard(phz);
      sample += amp * (part.wave == Wave::sine ? std::sin(phase[p]) : triangle(phase[p], phz));
      phase[p] = std::fmod(phase[p] + kTwoPi * phz / kRate, kTwoPi);
      amplitude[p] *= fall[p];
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
