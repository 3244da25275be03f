// Shared by the synth tests: the game's recipes, the synth executable's output for them, and a WAV reader that
// knows nothing of the tool's own writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace synth_test {

struct WavFile {
  std::uint32_t riff_size = 0;
  std::size_t file_size = 0;
  int format = 0;
  int channels = 0;
  int sample_rate = 0;
  int byte_rate = 0;
  int block_align = 0;
  int bits = 0;
  std::uint32_t data_size = 0;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
  std::int16_t at(std::size_t frame, int channel) const { return samples[frame * std::size_t(channels) + std::size_t(channel)]; }
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);

// Throws std::runtime_error when the file is not a RIFF/WAVE with a fmt and a data chunk.
WavFile parse_wav(const std::vector<std::uint8_t>& bytes);

// Names of assets/sound/*.json without extension, sorted.
std::vector<std::string> recipe_names();

std::filesystem::path recipe_path(const std::string& name);
nlohmann::json recipe_json(const std::string& name);

// Runs the synth executable; returns its exit status.
int run_synth(const std::filesystem::path& recipe, const std::filesystem::path& wav);

// The synth executable's WAV for a recipe, rendered once per test process into a private folder.
std::filesystem::path rendered(const std::string& name);

std::filesystem::path scratch_dir();

}  // namespace synth_test
