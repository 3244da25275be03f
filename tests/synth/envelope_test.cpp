// Every note fades in from silence and back out to it: no clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "envelope.hpp"
#include "recipe.hpp"
#include "sound_files.hpp"
#include "voice.hpp"

namespace synth_test {
namespace {

struct EnvelopeCase {
  const char* what;
  synth::Envelope env;
  double dur;
};

TEST(Envelope, RisesFromZeroAndFallsBackWithoutSteps) {
  const EnvelopeCase cases[] = {
      {"pluck", {0.002, 0.0, 1.0, 0.004}, 0.05},
      {"released during the attack", {0.3, 0.0, 1.0, 0.2}, 0.1},
      {"pad", {0.8, 0.9, 0.75, 1.4}, 2.5},
      {"decays to nothing while held", {0.01, 0.1, 0.0, 0.2}, 1.0},
  };
  constexpr double kRate = synth::kSampleRate;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double end = synth::envelope_end(c.env, c.dur);
    EXPECT_EQ(synth::envelope_level(c.env, 0.0, c.dur), 0.0);
    EXPECT_EQ(synth::envelope_level(c.env, end, c.dur), 0.0);
    EXPECT_EQ(synth::envelope_level(c.env, end + 0.5, c.dur), 0.0);

    // A half-cosine segment of n samples moves at most pi/2/n per sample.
    double shortest = std::min(c.env.attack, c.env.release);
    if (c.env.decay > 0.0) shortest = std::min(shortest, c.env.decay);
    const double max_step = std::numbers::pi / 2.0 / (shortest * kRate) * 1.001;
    double previous = 0.0;
    double highest = 0.0;
    for (int i = 1; i <= int(std::ceil(end * kRate)); ++i) {
      const double level = synth::envelope_level(c.env, i / kRate, c.dur);
      ASSERT_GE(level, 0.0);
      ASSERT_LE(level, 1.0);
      ASSERT_LE(std::fabs(level - previous), max_step) << "at sample " << i;
      previous = level;
      highest = std::max(highest, level);
    }
    EXPECT_GT(highest, 0.1);
  }
}

// Each instrument of each game recipe, played short and long, low and high.
TEST(Voice, EveryInstrumentStartsAndEndsAtZero) {
  for (const auto& name : recipe_names()) {
    const synth::Recipe recipe = synth::load_recipe(recipe_path(name));
    for (const auto& inst : recipe.instruments) {
      for (double dur : {0.01, 0.5}) {
        for (double hz : {110.0, 1760.0}) {
          SCOPED_TRACE(name + " " + inst.name + " dur " + std::to_string(dur) + " hz " + std::to_string(hz));
          synth::Note note;
          note.dur = dur;
          note.freq = hz;
          const auto voice = synth::render_voice(inst, note, 1);
          ASSERT_EQ(voice.size(), std::size_t(std::ceil((dur + inst.env.release) * synth::kSampleRate)) + 1);
          float peak = 0.0f;
          for (float s : voice) peak = std::max(peak, std::fabs(s));
          ASSERT_GT(peak, 0.0f);
          EXPECT_EQ(voice.front(), 0.0f);
          EXPECT_EQ(voice.back(), 0.0f);
          // Even the shortest attack (2 ms) is still near the bottom of its ramp after half a millisecond.
          for (std::size_t i = 0; i < 22; ++i) EXPECT_LT(std::fabs(voice[i]), 0.3f * peak) << "sample " << i;
        }
      }
    }
  }
}

// A recipe cannot ask for an instant attack or release; those would click.
TEST(Voice, ZeroAttackAndReleaseAreStillRamps) {
  const synth::Recipe recipe = synth::parse_recipe(nlohmann::json::parse(R"({
    "length": 0.2,
    "instruments": { "hard": { "partials": [ { "ratio": 1 } ], "attack": 0, "release": 0 } },
    "tracks": [ { "instrument": "hard", "notes": [ [0, "A5", 0.1] ] } ]
  })"));
  const auto voice = synth::render_voice(recipe.instruments[0], recipe.notes[0], 1);
  ASSERT_GT(voice.size(), 10u);
  EXPECT_LT(std::fabs(voice[1]), 0.01f);
  EXPECT_EQ(voice.back(), 0.0f);
  EXPECT_LT(std::fabs(voice[voice.size() - 2]), 0.02f);
}

}  // namespace
}  // namespace synth_test
