// Mastering to a loudness: the written samples read what the recipe asks, peaks stay under the ceiling, and the
// limiter that gets them there moves the level smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "limiter.hpp"
#include "loudness.hpp"
#include "recipe.hpp"
#include "render.hpp"

namespace synth_test {
namespace {

using nlohmann::json;

synth::Channels channels_of(const synth::Audio& audio) {
  synth::Channels out(std::size_t(audio.channels), std::vector<float>(audio.frames()));
  for (std::size_t i = 0; i < audio.frames(); ++i) {
    for (std::size_t c = 0; c < out.size(); ++c) out[c][i] = float(audio.samples[i * out.size() + c]) / 32768.0f;
  }
  return out;
}

// A soft bell, a short pop, a hard mallet whose peaks stand far above its loudness, and a pad.
constexpr const char* kInstruments = R"({
  "bell": { "partials": [ { "ratio": 1, "decay": 1.2 }, { "ratio": 2, "gain": 0.3, "decay": 0.5 } ], "release": 0.3 },
  "pop": { "partials": [ { "ratio": 1, "decay": 0.12 } ], "attack": 0.003, "release": 0.028 },
  "mallet": { "partials": [ { "ratio": 1, "decay": 0.3 }, { "ratio": 3.93, "gain": 0.5, "decay": 0.05 } ],
              "attack": 0.002, "release": 0.1 },
  "pad": { "partials": [ { "ratio": 1 } ], "attack": 0.3, "release": 0.5 }
})";

json recipe(const char* tracks, double length) {
  json doc;
  doc["length"] = length;
  doc["instruments"] = json::parse(kInstruments);
  doc["tracks"] = json::parse(tracks);
  return doc;
}

TEST(Master, WrittenSamplesReadTheAskedLoudnessUnderTheCeiling) {
  const json bell = recipe(R"([{"instrument": "bell", "notes": [[0, "E5", 0.5], [0.4, "G5", 0.5]]}])", 1.5);
  const json pop =
      recipe(R"([{"instrument": "pop", "notes": [{"at": 0, "pitch": "B5", "to": "G4", "dur": 0.016}]}])", 0.05);
  json loop = recipe(R"([{"instrument": "bell", "pan": -0.5, "notes": [[0, "C5", 1], [1.5, "E5", 1]]},
                         {"instrument": "pad", "notes": [[0, ["C4", "G4"], 2.5]]}])", 3);
  loop["channels"] = 2;
  loop["loop"] = true;
  loop["reverb"] = {{"mix", 0.3}};
  const json mallet = recipe(R"([{"instrument": "mallet", "notes": [[0.2, "C6", 0.1], [1.1, "G5", 0.1]]},
                                 {"instrument": "pad", "vel": 0.3, "notes": [[0, "C4", 1.6]]}])", 2);
  const struct {
    const char* what;
    const json& doc;
    double target;
    bool limited;  // whether plain gain would have put a true peak over the ceiling
  } cases[] = {
      {"a mono bell", bell, -18, false},
      {"a mono bell, louder", bell, -10, true},
      {"a 50 ms pop, shorter than one block", pop, -20, false},
      {"a stereo loop", loop, -18, false},
      {"a stereo loop, louder", loop, -7, true},
      {"mallet hits over a pad", mallet, -14, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = c.doc;
    doc["loudness_lufs"] = c.target;
    doc["true_peak_db"] = -1.0;
    const synth::Recipe r = synth::parse_recipe(doc);
    const synth::MeterOptions meter{.loop = r.loop, .mono_on_two_speakers = r.channels == 1};

    const auto mix = synth::render_mix(r);
    const double headroom = synth::to_db(synth::true_peak(mix, r.loop)) -
                            synth::integrated_loudness(mix, synth::kSampleRate, meter);
    EXPECT_EQ(c.target + headroom > -1.0, c.limited) << "peaks " << headroom << " dB over the loudness";

    const auto written = channels_of(synth::to_pcm(r, mix));
    EXPECT_NEAR(synth::integrated_loudness(written, synth::kSampleRate, meter), c.target, 0.1);
    EXPECT_LE(synth::to_db(synth::true_peak(written, r.loop)), -1.0);
  }
}

// The game plays mono effects on both speakers, 3 dB louder than one speaker; the target is what is heard.
TEST(Master, MonoIsMasteredAsHeardFromBothSpeakers) {
  json doc = recipe(R"([{"instrument": "bell", "notes": [[0, "A4", 1]]}])", 1.5);
  doc["loudness_lufs"] = -18;
  const auto written = channels_of(synth::render(synth::parse_recipe(doc)));
  EXPECT_NEAR(synth::integrated_loudness(written, synth::kSampleRate), -21.01, 0.1);
}

TEST(Master, RefusesTargetsThatWouldSquashTheSound) {
  json doc = recipe(R"([{"instrument": "mallet", "notes": [[0.2, "C6", 0.1]]},
                        {"instrument": "pad", "vel": 0.02, "notes": [[0, "C4", 1.6]]}])", 2);
  doc["loudness_lufs"] = -8;
  try {
    synth::render(synth::parse_recipe(doc));
    ADD_FAILURE() << "rendered";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("dB of limiting"), std::string::npos) << e.what();
  }
}

TEST(Limiter, RampsDownBeforeAPeakAndBackUpAfterIt) {
  constexpr int kRate = synth::kSampleRate;
  // One second of a quiet tone with a loud burst of 9 whole periods at 0.5 s.
  constexpr int kBurst = 900;
  synth::Channels audio(1, std::vector<float>(kRate));
  for (int i = 0; i < kRate; ++i) {
    const bool burst = i >= kRate / 2 && i < kRate / 2 + kBurst;
    audio[0][std::size_t(i)] = float((burst ? 1.5 : 0.25) * std::sin(2 * std::numbers::pi * 441.0 * i / kRate));
  }
  const synth::Limiter limiter{.ceiling = 0.8, .look_ahead = 0.005, .release = 0.05};
  const auto gain = synth::limit_true_peaks(limiter, audio, kRate, false);
  ASSERT_EQ(gain.size(), std::size_t(kRate));

  EXPECT_LE(synth::true_peak(audio), 0.8 * 1.01);
  const auto ahead = std::size_t(limiter.look_ahead * kRate);
  EXPECT_EQ(gain[kRate / 2 - ahead - 2], 1.0) << "untouched until the look-ahead";
  // Down to what the burst needs and not much further (its edges ring a little above 1.5).
  const double deepest = *std::min_element(gain.begin() + kRate / 2, gain.begin() + kRate / 2 + kBurst);
  EXPECT_LE(deepest, 0.8 / 1.5);
  EXPECT_GE(deepest, 0.8 / 1.5 * 0.95);
  EXPECT_GT(gain[kRate - 1], 0.99) << "recovered half a second later";
  double steepest = 0.0;
  for (std::size_t i = 1; i < gain.size(); ++i) {
    EXPECT_LE(gain[i], 1.0);
    steepest = std::max(steepest, std::fabs(gain[i] - gain[i - 1]));
  }
  // Averaged over the look-ahead, the gain can move no faster than this: a ramp, never a step.
  EXPECT_LE(steepest, 1.0 / double(ahead + 1) + 1e-12);
}

}  // namespace
}  // namespace synth_test
