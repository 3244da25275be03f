#include "render.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "delay.hpp"
#include "master.hpp"
#include "reverb.hpp"
#include "voice.hpp"

namespace synth {
namespace {

std::uint64_t voice_seed(std::uint64_t seed, std::size_t index) {
  return seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull * (index + 1);
}

// Equal-power panning keeps a centred note as loud as a hard-panned one.
std::vector<double> pan_gains(int channels, double pan) {
  if (channels == 1) return {1.0};
  const double angle = (pan + 1.0) * std::numbers::pi / 4.0;
  return {std::cos(angle), std::sin(angle)};
}

Channels mix_notes(const Recipe& recipe, std::size_t frames) {
  Channels mix(static_cast<std::size_t>(recipe.channels), std::vector<float>(frames, 0.0f));
  for (std::size_t n = 0; n < recipe.notes.size(); ++n) {
    const Note& note = recipe.notes[n];
    const auto voice = render_voice(recipe.instruments[static_cast<std::size_t>(note.instrument)], note,
                                    voice_seed(recipe.seed, n));
    const auto gains = pan_gains(recipe.channels, note.pan);
    const auto start = static_cast<std::size_t>(std::lround(note.at * kSampleRate));
    for (std::size_t i = 0; i < voice.size(); ++i) {
      std::size_t at = start + i;
      if (at >= frames) {
        if (!recipe.loop) break;
        // A loop plays its ending again before its start, so tails land at the start.
        at %= frames;
      }
      for (std::size_t c = 0; c < mix.size(); ++c) mix[c][at] += static_cast<float>(voice[i] * gains[c]);
    }
  }
  return mix;
}

void apply_effects(const Recipe& recipe, Channels& audio) {
  apply_delay(recipe.delay, audio);
  apply_reverb(recipe.reverb, audio);
}

// Seconds until the echo and the room have faded by 90 dB, 16-bit silence.
double effects_tail(const Recipe& recipe) {
  double tail = 0.0;
  if (recipe.delay.time > 0.0 && recipe.delay.mix > 0.0 && recipe.delay.feedback > 0.0) {
    tail = recipe.delay.time * (1.0 + 4.5 / -std::log10(recipe.delay.feedback));
  }
  if (recipe.reverb.mix > 0.0) {
    tail += reverb_tail(recipe.reverb, 90.0);
  }
  return tail;
}

// Feeds the effects the end of the loop before the loop itself (as many times round as their memory needs) and
// keeps what follows: the echoes and room tail at the start are those of the end, exactly what a player repeating
// the file would have heard.
void apply_effects_looped(const Recipe& recipe, Channels& audio) {
  const std::size_t frames = audio[0].size();
  const auto warm = static_cast<std::size_t>(std::ceil(effects_tail(recipe) * kSampleRate));
  const std::size_t lead = (frames - warm % frames) % frames;  // where in the loop the warm-up starts
  Channels extended(audio.size());
  for (std::size_t c = 0; c < audio.size(); ++c) {
    extended[c].resize(warm + frames);
    for (std::size_t i = 0; i < warm + frames; ++i) extended[c][i] = audio[c][(lead + i) % frames];
  }
  apply_effects(recipe, extended);
  for (std::size_t c = 0; c < audio.size(); ++c) {
    std::copy(extended[c].begin() + static_cast<std::ptrdiff_t>(warm), extended[c].end(), audio[c].begin());
  }
}

void fade_out(double seconds, Channels& audio) {
  const std::size_t frames = audio[0].size();
  const std::size_t fade = std::min(frames, static_cast<std::size_t>(std::lround(seconds * kSampleRate)) + 1);
  for (auto& ch : audio) {
    for (std::size_t k = 0; k < fade; ++k) {
      // k counts back from the last sample, which becomes exactly zero.
      const double x = fade > 1 ? double(k) / double(fade - 1) : 0.0;
      ch[frames - 1 - k] = static_cast<float>(ch[frames - 1 - k] * (0.5 - 0.5 * std::cos(std::numbers::pi * x)));
    }
  }
}

}  // namespace

Channels render_mix(const Recipe& recipe) {
  const auto frames = static_cast<std::size_t>(std::lround(recipe.length * kSampleRate));
  if (frames < 2) throw std::runtime_error("recipe is too short");
  Channels mix = mix_notes(recipe, frames);
  if (recipe.loop) {
    apply_effects_looped(recipe, mix);
  } else {
    apply_effects(recipe, mix);
    fade_out(recipe.fade_out, mix);
  }
  return mix;
}

Audio to_pcm(const Recipe& recipe, const Channels& mix) {
  const Channels level = master(recipe, mix);
  Audio out;
  out.channels = recipe.channels;
  out.sample_rate = kSampleRate;
  const std::size_t frames = level[0].size();
  out.samples.resize(frames * level.size());
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < level.size(); ++c) {
      const double v = std::clamp(std::round(double(level[c][i]) * 32767.0), -32767.0, 32767.0);
      out.samples[i * level.size() + c] = static_cast<std::int16_t>(v);
    }
  }
  return out;
}

}  // namespace synth
