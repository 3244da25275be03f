#pragma once

#include <cstdint>
#include <vector>

namespace synth {

// One vector of samples per channel, all the same length.
using Channels = std::vector<std::vector<float>>;

// 16-bit PCM, interleaved.
struct Audio {
  int channels = 1;
  int sample_rate = 44100;
  std::vector<std::int16_t> samples;

  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

}  // namespace synth
