/*
 * Runs each channel through its own ring buffer, whose delayed output is low-passed, added to the
 * sound and fed back.
 */
#include "delay.hpp"

#include <cmath>

namespace synth {

void apply_delay(const Delay& delay, Channels& audio) {
  const auto length = static_cast<std::size_t>(std::lround(delay.time * kSampleRate));
  if (length == 0 || delay.mix <= 0.0) return;
  // Tone 0 gives 1, which passes echoes unchanged; tone 1 gives 0.15, the darkest.
  const double smoothing = 1.0 - 0.85 * delay.tone;
  for (auto& channel : audio) {
    std::vector<double> line(length, 0.0);
    std::size_t pos = 0;
    double dark = 0.0;
    for (float& sample : channel) {
      const double echo = line[pos];
      dark += smoothing * (echo - dark);
      // The darkened echo is what goes back in, so each pass is filtered again.
      line[pos] = sample + delay.feedback * dark;
      pos = (pos + 1) % length;
      sample = static_cast<float>(sample + delay.mix * dark);
    }
  }
}

}  // namespace synth
