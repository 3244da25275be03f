// The game's own recipes, rendered by the synth executable exactly as the build does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sound_files.hpp"

namespace synth_test {
namespace {

double dbfs(double amplitude) { return 20.0 * std::log10(amplitude / 32767.0); }

int peak(const WavFile& w) {
  int p = 0;
  for (auto s : w.samples) p = std::max(p, std::abs(int(s)));
  return p;
}

// Mean square of the loudest 400 ms (the whole sound if shorter), over every channel, in dBFS.
double loudest_window_db(const WavFile& w) {
  const std::size_t window = std::min<std::size_t>(w.frames(), 17640);
  double run = 0.0;
  double best = 0.0;
  auto energy = [&](std::size_t frame) {
    double e = 0.0;
    for (int c = 0; c < w.channels; ++c) e += double(w.at(frame, c)) * w.at(frame, c);
    return e / w.channels;
  };
  for (std::size_t i = 0; i < w.frames(); ++i) {
    run += energy(i);
    if (i >= window) run -= energy(i - window);
    if (i + 1 >= window) best = std::max(best, run / double(window));
  }
  return 10.0 * std::log10(best / (32767.0 * 32767.0));
}

bool is_loop(const std::string& name) { return recipe_json(name).value("loop", false); }

class GameSound : public ::testing::TestWithParam<std::string> {};

TEST_P(GameSound, IsPcm16At44100WithTheRecipesLength) {
  const auto json = recipe_json(GetParam());
  const WavFile w = parse_wav(read_bytes(rendered(GetParam())));

  EXPECT_EQ(w.riff_size + 8u, w.file_size);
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

  const double seconds = json.at("length").get<double>() * 60.0 / json.value("bpm", 60.0);
  EXPECT_EQ(w.frames(), std::size_t(std::lround(seconds * 44100.0)));
}

TEST_P(GameSound, PeaksNearMinus14dBAndNeverClips) {
  const WavFile w = parse_wav(read_bytes(rendered(GetParam())));
  const int p = peak(w);
  EXPECT_NEAR(dbfs(p), -14.0, 0.5);
  EXPECT_LT(p, 32767);
}

TEST_P(GameSound, EffectStartsAndEndsInSilence) {
  if (is_loop(GetParam())) GTEST_SKIP() << "a loop runs on into its start instead";
  const WavFile w = parse_wav(read_bytes(rendered(GetParam())));
  ASSERT_GT(w.frames(), 2u);
  EXPECT_EQ(w.at(0, 0), 0);
  EXPECT_EQ(w.at(w.frames() - 1, 0), 0);
}

TEST_P(GameSound, RendersToTheSameBytesEveryTime) {
  const auto first = scratch_dir() / "first" / (GetParam() + ".wav");
  const auto second = scratch_dir() / "second" / (GetParam() + ".wav");
  ASSERT_EQ(run_synth(recipe_path(GetParam()), first), 0);
  ASSERT_EQ(run_synth(recipe_path(GetParam()), second), 0);
  const auto a = read_bytes(first);
  EXPECT_GT(a.size(), 44u);
  EXPECT_TRUE(a == read_bytes(second));
}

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
    const double seconds = double(w.frames()) / w.sample_rate;
    EXPECT_GE(seconds, rule.min_seconds);
    EXPECT_LE(seconds, rule.max_seconds);
  }
}

// A child hears effects over the music: neither should drown the other.
TEST(GameSounds, EffectsAreAsLoudAsTheMusic) {
  const double music = loudest_window_db(parse_wav(read_bytes(rendered("bmusic"))));
  for (const auto& name : recipe_names()) {
    if (is_loop(name)) continue;
    SCOPED_TRACE(name);
    EXPECT_NEAR(loudest_window_db(parse_wav(read_bytes(rendered(name)))), music, 3.0);
  }
}

}  // namespace
}  // namespace synth_test
