#include "limiter.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "loudness.hpp"

namespace synth {

std::vector<double> limit_true_peaks(const Limiter& limiter, Channels& audio, int sample_rate, bool loop) {
  const std::vector<float> peaks = true_peak_envelope(audio, loop);
  const std::size_t n = peaks.size();
  if (n == 0) return {};
  const auto ahead = static_cast<std::size_t>(std::max(1L, std::lround(limiter.look_ahead * sample_rate)));
  const double recover = 1.0 - std::exp(-1.0 / (limiter.release * sample_rate));

  // A loop is worked out over three turns and the middle one kept, so the gain runs on across the join.
  const std::size_t turns = loop ? 3 : 1;
  const std::size_t total = n * turns;
  // The gain each frame needs: a frame's points reach from the one before it to the one after.
  std::vector<double> need(total);
  for (std::size_t i = 0; i < total; ++i) {
    const std::size_t k = i % n;
    double peak = peaks[k];
    if (loop || i > 0) peak = std::max(peak, double(peaks[(k + n - 1) % n]));
    need[i] = peak > limiter.ceiling ? limiter.ceiling / peak : 1.0;
  }
  // The least need over the look-ahead (a sliding minimum), held and let go at the release rate...
  std::vector<double> held(total);
  std::deque<std::size_t> window;  // indices of rising needs
  double level = 1.0;
  for (std::size_t i = 0; i < total + ahead; ++i) {
    if (i < total) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      window.push_back(i);
    }
    if (i < ahead) continue;
    const std::size_t at = i - ahead;
    while (window.front() < at) window.pop_front();
    level = std::min(need[window.front()], level + (1.0 - level) * recover);
    held[at] = level;
  }
  // ...then averaged over the look-ahead behind each frame: every frame in that window already held this frame's
  // need, so the ramps never leave it above what it needs.
  std::vector<double> gain(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < total; ++i) {
    sum += held[i];
    if (i >= ahead + 1) sum -= held[i - ahead - 1];
    const double mean = sum / double(std::min(i + 1, ahead + 1));
    if (i / n == turns / 2) gain[i % n] = mean;
  }
  for (auto& ch : audio) {
    for (std::size_t i = 0; i < n; ++i) ch[i] = static_cast<float>(ch[i] * gain[i]);
  }
  return gain;
}

}  // namespace synth
