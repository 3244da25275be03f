#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio.hpp"

namespace synth {

// A canonical 44-byte-header RIFF/WAVE file, little-endian whatever the host.
std::vector<std::uint8_t> encode_wav(const Audio& audio);

void write_wav(const std::filesystem::path& file, const Audio& audio);

}  // namespace synth
