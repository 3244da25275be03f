#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace synth {
namespace {

constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;  // 75% overlap
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

double block_loudness(double weighted_mean_square) {
  return weighted_mean_square > 0.0 ? -0.691 + 10.0 * std::log10(weighted_mean_square)
                                    : -std::numeric_limits<double>::infinity();
}

struct BiquadState {
  const Biquad& f;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The squared K-weighted signal of one channel.
std::vector<double> weighted_power(const std::vector<float>& in, const std::array<Biquad, 2>& k, bool loop) {
  BiquadState shelf{k[0]};
  BiquadState high_pass{k[1]};
  // A loop was preceded by its own end; one pass leaves the filters as they would be at the join.
  if (loop) {
    for (float s : in) high_pass(shelf(s));
  }
  std::vector<double> out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double y = high_pass(shelf(in[i]));
    out[i] = y * y;
  }
  return out;
}

// Sums of power over [start, start + length) through prefix sums, wrapping round for loops.
class Window {
 public:
  explicit Window(const std::vector<double>& power) : prefix_(power.size() + 1, 0.0) {
    for (std::size_t i = 0; i < power.size(); ++i) prefix_[i + 1] = prefix_[i] + power[i];
  }
  double sum(std::size_t start, std::size_t length) const {
    const std::size_t n = prefix_.size() - 1;
    double total = double(length / n) * prefix_[n];
    std::size_t rest = length % n;
    if (start + rest <= n) return total + prefix_[start + rest] - prefix_[start];
    return total + prefix_[n] - prefix_[start] + prefix_[start + rest - n];
  }

 private:
  std::vector<double> prefix_;
};

// Kaiser-windowed sinc taps for the three points between two samples: ±16 samples either side.
constexpr int kTapsEachSide = 16;
constexpr int kOversample = 4;

std::array<std::array<double, 2 * kTapsEachSide>, kOversample - 1> interpolation_taps() {
  std::array<std::array<double, 2 * kTapsEachSide>, kOversample - 1> taps{};
  const double beta = 8.0;
  const double norm = std::cyl_bessel_i(0.0, beta);
  for (int p = 1; p < kOversample; ++p) {
    const double frac = double(p) / kOversample;
    double total = 0.0;
    for (int j = 0; j < 2 * kTapsEachSide; ++j) {
      // Tap j weighs sample n + j - (kTapsEachSide - 1) for the point n + frac.
      const double t = double(j - (kTapsEachSide - 1)) - frac;
      const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
      const double r = t / double(kTapsEachSide);
      const double window = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
      taps[std::size_t(p - 1)][std::size_t(j)] = sinc * window;
      total += sinc * window;
    }
    // Unity gain at DC: a steady level must not read as a peak.
    for (double& tap : taps[std::size_t(p - 1)]) tap /= total;
  }
  return taps;
}

}  // namespace

std::array<Biquad, 2> k_weighting(double sample_rate) {
  std::array<Biquad, 2> k{};
  {
    const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
    const double kk = std::tan(std::numbers::pi * f0 / sample_rate);
    const double vh = std::pow(10.0, gain_db / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + kk / q + kk * kk;
    k[0] = {(vh + vb * kk / q + kk * kk) / a0, 2.0 * (kk * kk - vh) / a0, (vh - vb * kk / q + kk * kk) / a0,
            2.0 * (kk * kk - 1.0) / a0, (1.0 - kk / q + kk * kk) / a0};
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double kk = std::tan(std::numbers::pi * f0 / sample_rate);
    const double a0 = 1.0 + kk / q + kk * kk;
    k[1] = {1.0, -2.0, 1.0, 2.0 * (kk * kk - 1.0) / a0, (1.0 - kk / q + kk * kk) / a0};
  }
  return k;
}

double integrated_loudness(const Channels& audio, int sample_rate, MeterOptions options) {
  const double silence = -std::numeric_limits<double>::infinity();
  if (audio.empty() || audio[0].empty()) return silence;
  const std::size_t frames = audio[0].size();
  const auto block = static_cast<std::size_t>(std::lround(kBlockSeconds * sample_rate));
  const auto step = static_cast<std::size_t>(std::lround(kStepSeconds * sample_rate));
  // Front channels all weigh 1; a mono sound on two speakers is that channel twice.
  const double weight = audio.size() == 1 && options.mono_on_two_speakers ? 2.0 : 1.0;

  std::size_t blocks;
  if (options.loop) {
    // Spread evenly round the loop (a hop within half a sample of 100 ms each), so every moment counts alike
    // and the reading does not depend on where the file starts.
    blocks = std::max<std::size_t>(1, (frames + step / 2) / step);
  } else {
    // Shorter than a block: one block of the sound and silence after it.
    blocks = frames < block ? 1 : (frames - block) / step + 1;
  }
  const auto k = k_weighting(sample_rate);
  std::vector<double> sums(blocks, 0.0);  // weighted sums of power over channels, per block
  for (const auto& channel : audio) {
    const Window window(weighted_power(channel, k, options.loop));
    for (std::size_t j = 0; j < blocks; ++j) {
      const std::size_t start = options.loop ? j * frames / blocks : j * step;
      const std::size_t length = options.loop ? block : std::min(block, frames - start);
      sums[j] += weight * window.sum(start, length);
    }
  }
  std::vector<double> z(blocks);
  for (std::size_t j = 0; j < blocks; ++j) z[j] = sums[j] / double(block);

  auto gated_mean = [&](double gate) {
    double total = 0.0;
    std::size_t count = 0;
    for (double zj : z) {
      if (block_loudness(zj) > gate) {
        total += zj;
        ++count;
      }
    }
    return count > 0 ? total / double(count) : 0.0;
  };
  const double above_absolute = gated_mean(kAbsoluteGate);
  if (above_absolute == 0.0) return silence;
  const double relative = block_loudness(above_absolute) + kRelativeGate;
  return block_loudness(gated_mean(std::max(relative, kAbsoluteGate)));
}

std::vector<float> true_peak_envelope(const Channels& audio, bool loop) {
  static const auto taps = interpolation_taps();
  if (audio.empty() || audio[0].empty()) return {};
  const long n = long(audio[0].size());
  std::vector<float> envelope(std::size_t(n), 0.0f);
  for (const auto& ch : audio) {
    auto at = [&](long i) -> double {
      if (loop) return ch[std::size_t(((i % n) + n) % n)];
      return i >= 0 && i < n ? ch[std::size_t(i)] : 0.0;
    };
    const long from = loop ? 0 : -kTapsEachSide;
    const long to = loop ? n : n + kTapsEachSide;
    for (long i = from; i < to; ++i) {
      double peak = std::fabs(at(i));
      const bool inside = i - (kTapsEachSide - 1) >= 0 && i + kTapsEachSide < n;
      for (const auto& phase : taps) {
        double y = 0.0;
        if (inside) {
          const float* x = ch.data() + (i - (kTapsEachSide - 1));
          for (std::size_t j = 0; j < phase.size(); ++j) y += phase[j] * x[j];
        } else {
          for (std::size_t j = 0; j < phase.size(); ++j) y += phase[j] * at(i + long(j) - (kTapsEachSide - 1));
        }
        peak = std::max(peak, std::fabs(y));
      }
      float& slot = envelope[std::size_t(std::clamp(i, 0L, n - 1))];
      slot = std::max(slot, static_cast<float>(peak));
    }
  }
  return envelope;
}

double true_peak(const Channels& audio, bool loop) {
  const auto envelope = true_peak_envelope(audio, loop);
  return envelope.empty() ? 0.0 : double(*std::max_element(envelope.begin(), envelope.end()));
}

double to_db(double level) { return 20.0 * std::log10(level); }

}  // namespace synth
