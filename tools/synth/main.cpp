// synth: renders one sound recipe (JSON) into a 16-bit 44.1 kHz WAV file.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "loudness.hpp"
#include "recipe.hpp"
#include "render.hpp"
#include "wav.hpp"

namespace {

// What a loudness meter reads on the written samples, for tuning recipes by ear and number.
void report(const synth::Recipe& recipe, const synth::Audio& audio) {
  synth::Channels channels(std::size_t(audio.channels), std::vector<float>(audio.frames()));
  for (std::size_t i = 0; i < audio.frames(); ++i) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
      // Dividing by 32768 brings the 16-bit range to [-1, 1), the full scale the meter expects.
      channels[c][i] = float(audio.samples[i * channels.size() + c]) / 32768.0f;
    }
  }
  // Mono counts on both speakers, as in the mastering, so the figure can be compared with the
  // recipe's loudness_lufs.
  const double lufs = synth::integrated_loudness(
      channels, audio.sample_rate, {.loop = recipe.loop, .mono_on_two_speakers = audio.channels == 1});
  std::printf("%.2f LUFS%s, true peak %.2f dBTP, %.3f s\n", lufs, audio.channels == 1 ? " (on two speakers)" : "",
              synth::to_db(synth::true_peak(channels, recipe.loop)), double(audio.frames()) / audio.sample_rate);
}

}  // namespace

int main(int argc, char** argv) {
  // The flag is recognised only as the first of three arguments; three arguments that start
  // otherwise get the usage text.
  const bool loudness = argc == 4 && std::string_view(argv[1]) == "--loudness";
  if (argc != 3 && !loudness) {
    std::fprintf(stderr, "usage: synth [--loudness] <recipe.json> <out.wav>\n");
    return 2;
  }
  try {
    // Both paths are counted from the end, so they are found with or without the flag.
    const auto recipe = synth::load_recipe(argv[argc - 2]);
    const auto audio = synth::render(recipe);
    synth::write_wav(argv[argc - 1], audio);
    if (loudness) report(recipe, audio);
  } catch (const std::exception& e) {
    // Errors from loading, rendering and writing end here with code 1; 2 means a wrong command
    // line.
    std::fprintf(stderr, "synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
