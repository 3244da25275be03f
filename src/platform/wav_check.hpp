#pragma once
#include <string>

namespace plat {

// Whether a file is a PCM WAV sound that can be played: a RIFF/WAVE header, a "fmt " chunk of uncompressed 8/16-bit
// samples and a "data" chunk that the file really holds. Empty when it is, else what is wrong with it.
std::string wav_problem(const std::string& file);

}  // namespace plat
