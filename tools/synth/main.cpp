// synth: renders one sound recipe (JSON) into a 16-bit 44.1 kHz WAV file.
#include <cstdio>
#include <exception>

#include "recipe.hpp"
#include "render.hpp"
#include "wav.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: synth <recipe.json> <out.wav>\n");
    return 2;
  }
  try {
    synth::write_wav(argv[2], synth::render(synth::load_recipe(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
