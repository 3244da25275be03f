/*
 * Serialises 16-bit samples into a WAV image in memory, then puts it on disk through a temporary
 * file. Every number passes through the byte helpers, which shift rather than copy memory, so the
 * host's byte order never matters.
 */
#include "wav.hpp"

#include <fstream>
#include <stdexcept>
#include <string_view>

namespace synth {
namespace {

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, v & 0xffff);
  put_u16(out, v >> 16);
}

void put_tag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const Audio& audio) {
  const auto channels = static_cast<std::uint32_t>(audio.channels);
  const auto rate = static_cast<std::uint32_t>(audio.sample_rate);
  // Two bytes per sample, all channels counted: one second of stereo at 44100 Hz is 176400 bytes.
  const auto data_bytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 rather than the full 44 header
  // bytes.
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // integer PCM
  put_u16(out, channels);
  put_u32(out, rate);
  put_u32(out, rate * channels * 2);
  put_u16(out, channels * 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (std::int16_t s : audio.samples) put_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

void write_wav(const std::filesystem::path& file, const Audio& audio) {
  const auto bytes = encode_wav(audio);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  // Written beside the target and renamed, so an interrupted build never leaves half a file that looks current.
  std::filesystem::path part = file;
  // Appended to the whole name, so a.wav becomes a.wav.part in the same directory.
  part += ".part";
  {
    // This scope closes the stream before the rename below.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + part.string());
  }
  std::filesystem::rename(part, file);
}

}  // namespace synth
