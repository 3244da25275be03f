// Music is played back to back; its end must run into its start as if it had never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "recipe.hpp"
#include "render.hpp"
#include "sound_files.hpp"

namespace synth_test {
namespace {

// Largest first (order 1) or second (order 2) difference of one channel over frames [from, to), indices wrapping.
int largest_difference(const WavFile& w, int channel, long from, long to, int order) {
  const long n = long(w.frames());
  auto x = [&](long i) { return int(w.at(std::size_t(((i % n) + n) % n), channel)); };
  int most = 0;
  for (long i = from; i < to; ++i) {
    const int d = order == 1 ? x(i) - x(i - 1) : x(i) - 2 * x(i - 1) + x(i - 2);
    most = std::max(most, std::abs(d));
  }
  return most;
}

TEST(MusicLoop, EndRunsIntoTheStartWithoutAJump) {
  ASSERT_TRUE(recipe_json("bmusic").value("loop", false));
  const WavFile w = parse_wav(read_bytes(rendered("bmusic")));
  const long n = long(w.frames());
  const long window = 441;  // 10 ms either side of the join
  for (int c = 0; c < w.channels; ++c) {
    SCOPED_TRACE(c);
    for (int order : {1, 2}) {
      SCOPED_TRACE(order);
      // Frames 0 and 1 are the ones whose differences reach back across the join.
      const int join = largest_difference(w, c, 0, order, order);
      const int near = std::max(largest_difference(w, c, n - window, n, order),
                                largest_difference(w, c, order, window, order));
      EXPECT_LE(join, near + 2);
    }
  }
}

// A note that starts near the end, rings over it and echoes in a big room: rendered as a loop, it must equal the
// last period of the same notes played many times over without looping.
constexpr const char* kStraddling = R"({
  "length": 2, "loop": true, "channels": 2,
  "instruments": {
    "bell": { "partials": [ { "ratio": 1, "decay": 1.5 }, { "ratio": 2, "gain": 0.3, "decay": 0.6 } ],
              "release": 0.4 },
    "pad": { "partials": [ { "ratio": 1 } ], "attack": 0.5, "release": 0.9 }
  },
  "tracks": [
    { "instrument": "bell", "pan": -0.5, "notes": [ [1.7, "E5", 0.6] ] },
    { "instrument": "pad", "notes": [ [1.0, ["C4", "G4"], 0.8] ] }
  ],
  "delay": { "time": 0.3, "feedback": 0.5, "mix": 0.4 },
  "reverb": { "mix": 0.5, "size": 0.9, "damp": 0.3, "predelay": 0.01 }
})";

TEST(Loop, PlaysLikeItsNotesRepeatedForever) {
  const synth::Recipe loop = synth::parse_recipe(nlohmann::json::parse(kStraddling));
  const synth::Channels looped = synth::render_mix(loop);

  constexpr int kPeriods = 12;  // 24 s: far longer than the room and the echoes remember
  synth::Recipe unrolled = loop;
  unrolled.loop = false;
  unrolled.fade_out = 0.0;
  unrolled.length = loop.length * kPeriods;
  unrolled.notes.clear();
  for (int p = 0; p < kPeriods; ++p) {
    for (auto note : loop.notes) {
      note.at += loop.length * p;
      unrolled.notes.push_back(note);
    }
  }
  const synth::Channels reference = synth::render_mix(unrolled);

  const std::size_t frames = looped[0].size();
  ASSERT_EQ(reference[0].size(), frames * kPeriods);
  float peak = 0.0f;
  for (float s : looped[0]) peak = std::max(peak, std::fabs(s));
  ASSERT_GT(peak, 0.0f);

  // The last frame of the reference is its fade to zero, so it is left out.
  const std::size_t offset = frames * (kPeriods - 1);
  for (std::size_t c = 0; c < looped.size(); ++c) {
    float worst = 0.0f;
    for (std::size_t i = 0; i + 1 < frames; ++i) worst = std::max(worst, std::fabs(looped[c][i] - reference[c][offset + i]));
    EXPECT_LT(worst, 1e-4f * peak) << "channel " << c;
  }

  // Nothing starts before 1 s, so any sound in the first 50 ms came round from the end.
  float start = 0.0f;
  for (std::size_t i = 0; i < 2205; ++i) start = std::max(start, std::fabs(looped[0][i]));
  EXPECT_GT(start, 0.05f * peak);
}

}  // namespace
}  // namespace synth_test
