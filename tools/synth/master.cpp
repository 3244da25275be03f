#include "master.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "limiter.hpp"
#include "loudness.hpp"

namespace synth {
namespace {

double from_db(double db) { return std::pow(10.0, db / 20.0); }

Channels scaled(const Channels& mix, double gain) {
  Channels out = mix;
  for (auto& ch : out) {
    for (float& s : ch) s = static_cast<float>(s * gain);
  }
  return out;
}

std::string db_text(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", db);
  return text;
}

// Room left for the rounding to 16 bits, so the written file still measures under the ceiling.
constexpr double kCeilingMarginDb = 0.02;
// Beyond this the limiter would be heard pumping; the recipe should be softened instead.
constexpr double kMostReductionDb = 6.0;

Channels to_loudness(const Recipe& recipe, const Channels& mix) {
  const MeterOptions meter{.loop = recipe.loop, .mono_on_two_speakers = recipe.channels == 1};
  const double target = *recipe.loudness_lufs;
  const double ceiling = from_db(recipe.true_peak_db - kCeilingMarginDb);
  const double raw = integrated_loudness(mix, kSampleRate, meter);
  if (std::isinf(raw)) throw std::runtime_error("recipe renders to silence");

  double gain = from_db(target - raw);
  Channels out = scaled(mix, gain);
  if (true_peak(out, recipe.loop) <= ceiling) return out;

  // Limiting takes some loudness away; turn up by what is missing and limit again until it holds.
  for (int pass = 0; pass < 8; ++pass) {
    const auto reduction = limit_true_peaks({.ceiling = ceiling}, out, kSampleRate, recipe.loop);
    const double deepest = -to_db(*std::min_element(reduction.begin(), reduction.end()));
    if (deepest > kMostReductionDb) {
      throw std::runtime_error("reaching " + db_text(target) + " LUFS under " + db_text(recipe.true_peak_db) +
                               " dBTP needs " + db_text(deepest) + " dB of limiting; soften the loudest notes");
    }
    // The gain moved smoothly, so the points between samples may still poke a hair over: a last trim.
    const double over = true_peak(out, recipe.loop) / ceiling;
    if (over > 1.0) out = scaled(out, 1.0 / over);
    const double missing = target - integrated_loudness(out, kSampleRate, meter);
    if (std::fabs(missing) < 0.05) return out;
    gain *= from_db(missing);
    out = scaled(mix, gain);
  }
  throw std::runtime_error("cannot settle at " + db_text(target) + " LUFS under " + db_text(recipe.true_peak_db) +
                           " dBTP");
}

}  // namespace

Channels master(const Recipe& recipe, const Channels& mix) {
  if (recipe.loudness_lufs) return to_loudness(recipe, mix);
  double peak = 0.0;
  for (const auto& ch : mix) {
    for (float s : ch) peak = std::max(peak, double(std::fabs(s)));
  }
  if (peak == 0.0) throw std::runtime_error("recipe renders to silence");
  return scaled(mix, from_db(recipe.peak_db) / peak);
}

}  // namespace synth
