// Reading recipes: pitches, beats, the shorthands, and mistakes caught with a message rather than a wrong sound.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "pitch.hpp"
#include "recipe.hpp"
#include "render.hpp"

namespace synth_test {
namespace {

using nlohmann::json;

// The tolerance is relative, one part in 100,000, so it is as strict at C-1 near 8 Hz as at B9
// near 15.8 kHz. At A4 it allows 0.0044 Hz.
TEST(Pitch, NamesGiveEqualTemperedFrequencies) {
  const struct {
    const char* name;
    double hz;
  } cases[] = {{"A4", 440.0},     {"C4", 261.6256}, {"F#5", 739.9888}, {"Bb3", 233.0819},
               {"C-1", 8.1758},   {"B9", 15804.27}, {"E6", 1318.510}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(synth::midi_to_hz(synth::note_to_midi(c.name)), c.hz, c.hz * 1e-5);
  }
}

TEST(Pitch, RejectsWhatIsNotANote) {
  // Each string breaks the form of letter, accidental and octave: nothing at all, a letter outside
  // A to G, no octave (with and without a sharp), lower case, an octave above or below the range,
  // and text left over after a whole note.
  for (const char* bad : {"", "H4", "C", "c4", "C10", "C#", "Cb-2", "A4x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(synth::note_to_midi(bad), std::runtime_error);
  }
}

// Returned by value, so a test can edit its copy without touching another's. It sets no "bpm", and
// the tests that leave it so read a beat as one second.
json base_recipe() {
  return json::parse(R"({
    "length": 4,
    "instruments": { "bell": { "partials": [ { "ratio": 1, "decay": 1 } ], "release": 0.2 } },
    "tracks": [ { "instrument": "bell", "notes": [ [0, "A4", 1] ] } ]
  })");
}

TEST(Recipe, BeatsFollowTheTempo) {
  json doc = base_recipe();
  // At 120 beats a minute a beat lasts half a second: the length of 4 becomes 2 s, the delay of
  // 0.75 becomes 0.375 s and the note at beat 3 starts at 1.5 s.
  doc["bpm"] = 120;
  // The second note gives its pitch as the MIDI number 69, which is A4, and has a fourth element
  // that sets vel.
  doc["tracks"][0]["notes"] = json::parse(R"([ [2, "A4", 1], [3, 69, 0.5, 0.25] ])");
  doc["delay"] = {{"time", 0.75}, {"mix", 0.2}};
  const synth::Recipe r = synth::parse_recipe(doc);
  EXPECT_DOUBLE_EQ(r.length, 2.0);
  EXPECT_DOUBLE_EQ(r.delay.time, 0.375);
  ASSERT_EQ(r.notes.size(), 2u);
  EXPECT_DOUBLE_EQ(r.notes[0].at, 1.0);
  EXPECT_DOUBLE_EQ(r.notes[0].dur, 0.5);
  EXPECT_DOUBLE_EQ(r.notes[1].at, 1.5);
  EXPECT_DOUBLE_EQ(r.notes[1].freq, 440.0);
  EXPECT_DOUBLE_EQ(r.notes[1].vel, 0.25);
  // Envelope times stay in seconds whatever the tempo.
  EXPECT_DOUBLE_EQ(r.instruments[0].env.release, 0.2);
}

TEST(Recipe, ChordsRunsAndRepeatsBecomeNotes) {
  json doc = base_recipe();
  doc["tracks"] = json::parse(R"([
    { "instrument": "bell", "vel": 0.5, "transpose": 12, "repeat": 2, "every": 2,
      "notes": [ [0, ["C4", "E4", "G4"], 1] ] },
    { "instrument": "bell", "run": { "at": 1, "step": 0.25, "vel": [0.2, 0.8], "pitches": ["A4", "B4", "C#5"] } },
    { "instrument": "bell", "notes": [ { "at": 3, "pitch": "A4", "to": "A5", "glide": 0.1, "pan": 0.5 } ] }
  ])");
  const synth::Recipe r = synth::parse_recipe(doc);
  // Notes come out in track order: two repeats of a three-note chord at indices 0 to 5, the run at
  // 6 to 8, the glide at 9.
  ASSERT_EQ(r.notes.size(), 6u + 3u + 1u);

  EXPECT_DOUBLE_EQ(r.notes[0].at, 0.0);
  // Index 3 opens the second repeat, shifted by the 2 beats of "every".
  EXPECT_DOUBLE_EQ(r.notes[3].at, 2.0);
  // Transposing by 12 semitones doubles the frequency, so C4 at 261.6256 Hz sounds at 523.2512 Hz.
  EXPECT_NEAR(r.notes[0].freq, 2.0 * 261.6256, 1e-3);
  EXPECT_NEAR(r.notes[2].freq, 2.0 * 391.9954, 1e-3);
  EXPECT_DOUBLE_EQ(r.notes[4].vel, 0.5);

  EXPECT_DOUBLE_EQ(r.notes[6].at, 1.0);
  EXPECT_DOUBLE_EQ(r.notes[8].at, 1.5);
  EXPECT_DOUBLE_EQ(r.notes[6].vel, 0.2);
  // The run's two vel values are its ends and the steps between are spaced evenly: 0.2, 0.5, 0.8.
  EXPECT_DOUBLE_EQ(r.notes[7].vel, 0.5);
  EXPECT_DOUBLE_EQ(r.notes[8].vel, 0.8);
  // The run names no duration, so each note lasts one step.
  EXPECT_DOUBLE_EQ(r.notes[6].dur, 0.25);

  EXPECT_DOUBLE_EQ(r.notes[9].freq, 440.0);
  EXPECT_DOUBLE_EQ(r.notes[9].to_freq, 880.0);
  EXPECT_DOUBLE_EQ(r.notes[9].glide, 0.1);
  EXPECT_DOUBLE_EQ(r.notes[9].pan, 0.5);
}

TEST(Recipe, MistakesAreReportedByName) {
  const struct {
    const char* patch;  // merged into the base recipe
    const char* message;
  } cases[] = {
      {R"({"lenght": 4})", "unknown key \"lenght\""},
      {R"({"instruments": {"bell": {"partials": [{"ratio": 1}], "relase": 1}}})", "unknown key \"relase\""},
      {R"({"tracks": [{"instrument": "harp", "notes": [[0, "A4", 1]]}]})", "no such instrument"},
      {R"({"tracks": [{"instrument": "bell", "notes": [[0, "Q4", 1]]}]})", "bad pitch \"Q4\""},
      {R"({"tracks": [{"instrument": "bell", "notes": [[0, "A4"]]}]})", "a note is [at, pitch, dur]"},
      {R"({"tracks": [{"instrument": "bell", "notes": [[-1, "A4", 1]]}]})", "starts before 0"},
      {R"({"length": 0})", "positive \"length\""},
      {R"({"length": 0.5, "tracks": [{"instrument": "bell", "notes": [[0.5, "A4", 1]]}]})", "starts after the end"},
      {R"({"peak_db": 0})", "below full scale"},
      {R"({"peak_db": -14, "loudness_lufs": -18})", "not both"},
      {R"({"loudness_lufs": 0})", "\"loudness_lufs\" must be below 0"},
      {R"({"true_peak_db": -1})", "goes with \"loudness_lufs\""},
      {R"({"loudness_lufs": -18, "true_peak_db": 0.5})", "\"true_peak_db\" must be below full scale"},
      {R"({"channels": 3})", "\"channels\" is 1 or 2"},
      {R"({"instruments": {"bell": {"partials": null}}})", "neither partials nor noise"},
      {R"({"instruments": {"bell": {"partials": [{"wave": "square"}]}}})", "wave must be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    // A merge patch joins objects key by key, replaces arrays whole and deletes a key whose value
    // is null. That is why a patched "tracks" restates its whole track, and why "partials": null
    // leaves the bell with nothing to sound.
    json doc = base_recipe();
    doc.merge_patch(json::parse(c.patch));
    try {
      synth::parse_recipe(doc);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // Looks for a part of the message only, so the text around it may change freely.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Noise is the only random part; its seed is what keeps whooshes identical from build to build.
TEST(Recipe, NoiseFollowsTheSeed) {
  // Parses and renders afresh on every call, so random state carried over from one render to the
  // next would break the equality below.
  auto whoosh = [](int seed) {
    json doc = json::parse(R"({
      "length": 0.3,
      "instruments": { "air": { "noise": { "from": 500, "to": 3000 }, "attack": 0.1, "release": 0.1 } },
      "tracks": [ { "instrument": "air", "notes": [ { "at": 0, "dur": 0.1 } ] } ]
    })");
    doc["seed"] = seed;
    return synth::render(synth::parse_recipe(doc)).samples;
  };
  EXPECT_EQ(whoosh(7), whoosh(7));
  // Without this check a renderer that ignored the seed would pass.
  EXPECT_NE(whoosh(7), whoosh(8));
}

}  // namespace
}  // namespace synth_test
