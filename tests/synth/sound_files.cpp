/*
 * Runs the synth executable on the game's recipes and reads the resulting WAV files back, so that
 * tests judge finished bytes. A name passes through rendered(), which on first use turns it into a
 * recipe path and a scratch path, calls run_synth and remembers the result. From there read_bytes
 * loads the file and parse_wav walks its chunks into a WavFile. The scratch folder and the table
 * of rendered files are function statics, created on first use and shared by the whole process.
 */
#include "sound_files.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace synth_test {
namespace {

// Assembles the little-endian value byte by byte, whatever the host's byte order. The range is not
// checked here, so callers must know that at + 4 bytes exist. The casts come before the shifts
// because a byte would otherwise promote to a signed int.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

int u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

bool tag(const std::vector<std::uint8_t>& b, std::size_t at, const char* t) {
  // The length test comes first, so a tag too near the end counts as no match and is not read.
  return at + 4 <= b.size() && std::equal(t, t + 4, b.begin() + std::ptrdiff_t(at));
}

// Removes the scratch folder when the test process ends.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("synth_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  ~Scratch() {
    // The overload with an error code does not throw on a file system error, which matters inside
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WavFile parse_wav(const std::vector<std::uint8_t>& b) {
  if (b.size() < 12 || !tag(b, 0, "RIFF") || !tag(b, 8, "WAVE")) throw std::runtime_error("not RIFF/WAVE");
  WavFile w;
  w.file_size = b.size();
  w.riff_size = u32(b, 4);
  bool have_fmt = false;
  bool have_data = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(b, at + 4);
    const std::size_t body = at + 8;
    // Must stay ahead of the reads below, which rely on the whole body being inside the buffer.
    if (body + size > b.size()) throw std::runtime_error("chunk runs past the end of the file");
    if (tag(b, at, "fmt ")) {
      if (size < 16) throw std::runtime_error("short fmt chunk");
      w.format = u16(b, body);
      w.channels = u16(b, body + 2);
      w.sample_rate = int(u32(b, body + 4));
      w.byte_rate = int(u32(b, body + 8));
      w.block_align = u16(b, body + 12);
      w.bits = u16(b, body + 14);
      have_fmt = true;
    } else if (tag(b, at, "data")) {
      w.data_size = size;
      w.samples.resize(size / 2);
      for (std::size_t i = 0; i < w.samples.size(); ++i) {
        w.samples[i] = static_cast<std::int16_t>(u16(b, body + 2 * i));
      }
      have_data = true;
    }
    // RIFF pads odd chunks to an even length: a body of 5 bytes moves the walk on by 6. Chunks
    // with other tags are passed over the same way.
    at = body + size + (size & 1);
  }
  if (!have_fmt || !have_data) throw std::runtime_error("missing fmt or data chunk");
  return w;
}

std::vector<std::string> recipe_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SOUND_DIR)) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  // Directory iteration has no defined order.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path recipe_path(const std::string& name) {
  return std::filesystem::path(SOUND_DIR) / (name + ".json");
}

nlohmann::json recipe_json(const std::string& name) {
  std::ifstream in(recipe_path(name));
  return nlohmann::json::parse(in);
}

std::filesystem::path scratch_dir() {
  static Scratch scratch;
  return scratch.dir;
}

int run_synth(const std::filesystem::path& recipe, const std::filesystem::path& wav) {
  const std::string command = std::string("\"") + SYNTH_EXE + "\" \"" + recipe.string() + "\" \"" + wav.string() + "\"";
  return std::system(command.c_str());
}

std::filesystem::path rendered(const std::string& name) {
  static std::map<std::string, std::filesystem::path> done;
  if (auto it = done.find(name); it != done.end()) return it->second;
  auto wav = scratch_dir() / "Audio" / (name + ".wav");
  // Throws before the name is stored, so a failed render is tried again on the next call.
  if (run_synth(recipe_path(name), wav) != 0) throw std::runtime_error("synth failed on " + name);
  done[name] = wav;
  return wav;
}

}  // namespace synth_test
