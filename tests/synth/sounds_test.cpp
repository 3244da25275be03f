// The game's own recipes, rendered by the synth executable exactly as the build does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "loudness.hpp"
#include "sound_files.hpp"

namespace synth_test {
namespace {

int peak(const WavFile& w) {
  int p = 0;
  // Widened to int, a sample of -32768 counts as 32768, which 16 signed bits could not hold.
  for (auto s : w.samples) p = std::max(p, std::abs(int(s)));
  return p;
}

struct Reading {
  double lufs;
  double true_peak_db;
};

// What the meter reads on the file as the game plays it: a loop repeating, a mono effect on both speakers.
Reading measure(const std::string& name, bool loop) {
  const WavFile w = parse_wav(read_bytes(rendered(name)));
  synth::Channels audio(std::size_t(w.channels), std::vector<float>(w.frames()));
  for (std::size_t i = 0; i < w.frames(); ++i) {
    // Splits the interleaved samples into one vector per channel and scales them so that full
    // scale is 1.0, which makes 0 dB the top of the 16-bit range.
    for (int c = 0; c < w.channels; ++c) audio[std::size_t(c)][i] = float(w.at(i, c)) / 32768.0f;
  }
  return {synth::integrated_loudness(audio, w.sample_rate, {.loop = loop, .mono_on_two_speakers = w.channels == 1}),
          synth::to_db(synth::true_peak(audio, loop))};
}

bool is_loop(const std::string& name) { return recipe_json(name).value("loop", false); }

class GameSound : public ::testing::TestWithParam<std::string> {};

TEST_P(GameSound, IsPcm16At44100WithTheRecipesLength) {
  const auto json = recipe_json(GetParam());
  const WavFile w = parse_wav(read_bytes(rendered(GetParam())));

  // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
  EXPECT_EQ(w.riff_size + 8u, w.file_size);
  // Format 1 is plain PCM.
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.sample_rate, 44100);
  if (is_loop(GetParam())) {
    EXPECT_EQ(w.channels, json.value("channels", 1));
  } else {
    EXPECT_EQ(w.channels, 1) << "effects are mono";
  }
  EXPECT_EQ(w.block_align, 2 * w.channels);
  EXPECT_EQ(w.byte_rate, 44100 * w.block_align);
  EXPECT_EQ(w.data_size % unsigned(w.block_align), 0u);

  // The length is in beats, and the default of 60 a minute makes a beat one second. A length of 4
  // at 120 gives 2 s, or 88200 frames.
  const double seconds = json.at("length").get<double>() * 60.0 / json.value("bpm", 60.0);
  EXPECT_EQ(w.frames(), std::size_t(std::lround(seconds * 44100.0)));
}

TEST_P(GameSound, MeetsItsLoudnessUnderItsTruePeakCeiling) {
  const auto json = recipe_json(GetParam());
  // Fatal, because at() below throws when the key is absent.
  ASSERT_TRUE(json.contains("loudness_lufs")) << "every game sound is mastered to a loudness";
  const Reading r = measure(GetParam(), is_loop(GetParam()));
  EXPECT_NEAR(r.lufs, json.at("loudness_lufs").get<double>(), 0.1);
  // A recipe that names no ceiling is held to -1 dB.
  EXPECT_LE(r.true_peak_db, json.value("true_peak_db", -1.0));
  // Checks stored samples of either sign, apart from the interpolated true peak, so a ceiling set
  // close to 0 dB still may not reach the last step.
  EXPECT_LT(peak(parse_wav(read_bytes(rendered(GetParam())))), 32767);
}

TEST_P(GameSound, EffectStartsAndEndsInSilence) {
  if (is_loop(GetParam())) GTEST_SKIP() << "a loop runs on into its start instead";
  const WavFile w = parse_wav(read_bytes(rendered(GetParam())));
  // Keeps the unsigned frames() - 1 from wrapping on an empty file, and makes the first and last
  // frames different ones.
  ASSERT_GT(w.frames(), 2u);
  EXPECT_EQ(w.at(0, 0), 0);
  EXPECT_EQ(w.at(w.frames() - 1, 0), 0);
}

TEST_P(GameSound, RendersToTheSameBytesEveryTime) {
  // Calls run_synth twice into separate folders, since rendered() would hand back its one
  // remembered file and compare it with itself.
  const auto first = scratch_dir() / "first" / (GetParam() + ".wav");
  const auto second = scratch_dir() / "second" / (GetParam() + ".wav");
  ASSERT_EQ(run_synth(recipe_path(GetParam()), first), 0);
  ASSERT_EQ(run_synth(recipe_path(GetParam()), second), 0);
  const auto a = read_bytes(first);
  // A plain WAV header takes 44 bytes (12 for RIFF, 24 for fmt, 8 for the data header), so two
  // files without samples cannot pass as equal.
  EXPECT_GT(a.size(), 44u);
  EXPECT_TRUE(a == read_bytes(second));
}

// The recipe list is read when the tests are registered, so a new recipe is covered without a
// change here. Its file name becomes part of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Recipes, GameSound, ::testing::ValuesIn(recipe_names()),
                         [](const auto& info) { return info.param; });

TEST(GameSounds, EachHasItsLength) {
  struct Rule {
    const char* name;
    double min_seconds;
    double max_seconds;
  };
  const Rule rules[] = {
      {"click", 0.040, 0.060},     {"PopupArrive", 0.3, 2.5}, {"done", 0.3, 1.999},
      {"unlock", 0.3, 2.5},        {"dollin", 0.3, 2.5},      {"bmusic", 30.0, 180.0},
  };
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.name);
    const WavFile w = parse_wav(read_bytes(rendered(rule.name)));
    // For example, 2205 frames at 44100 a second are 0.05 s, within the limits for click.
    const double seconds = double(w.frames()) / w.sample_rate;
    EXPECT_GE(seconds, rule.min_seconds);
    EXPECT_LE(seconds, rule.max_seconds);
  }
}

// Mastered as handheld games are: the music near -18 LUFS, effects close enough to it that a child hears them over
// it without either drowning the other, and no peak that a phone's converter would clip.
TEST(GameSounds, MusicNearMinus18LufsAndEffectsWithin2LuOfIt) {
  const Reading music = measure("bmusic", true);
  EXPECT_NEAR(music.lufs, -18.0, 1.0);
  EXPECT_LE(music.true_peak_db, -1.0);
  for (const auto& name : recipe_names()) {
    if (is_loop(name)) continue;
    SCOPED_TRACE(name);
    const Reading effect = measure(name, false);
    // Compared with the music as measured, not with -18: music at -17.5 LUFS allows effects from
    // -19.5 to -15.5.
    EXPECT_NEAR(effect.lufs, music.lufs, 2.0);
    EXPECT_LE(effect.true_peak_db, -1.0);
  }
}

}  // namespace
}  // namespace synth_test
