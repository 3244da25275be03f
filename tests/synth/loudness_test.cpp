// The loudness meter against the published references: BS.1770's filter table and EBU Tech 3341's test signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "loudness.hpp"

namespace synth_test {
namespace {

constexpr int kRate = 44100;

// Segments of a sine, each at its own level; a level of -inf is silence.
struct Segment {
  double seconds;
  double dbfs;
};

std::vector<float> tone(double hz, std::initializer_list<Segment> segments, double phase = 0.0, int rate = kRate) {
  std::vector<float> out;
  for (const auto& s : segments) {
    const double amp = std::pow(10.0, s.dbfs / 20.0);
    const auto n = static_cast<std::size_t>(std::lround(s.seconds * rate));
    for (std::size_t i = 0; i < n; ++i) {
      const double t = double(out.size()) / rate;
      out.push_back(static_cast<float>(amp * std::sin(2.0 * std::numbers::pi * hz * t + phase)));
    }
  }
  return out;
}

TEST(KWeighting, At48kHzIsTheTablePrintedInTheStandard) {
  const auto k = synth::k_weighting(48000.0);
  const double shelf[] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                          0.73248077421585};
  const double high_pass[] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  const synth::Biquad* stages[] = {&k[0], &k[1]};
  const double* tables[] = {shelf, high_pass};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const double got[] = {stages[s]->b0, stages[s]->b1, stages[s]->b2, stages[s]->a1, stages[s]->a2};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], tables[s][i], 1e-8) << "coefficient " << i;
  }
}

TEST(Loudness, SteadySinesReadTheirReferenceLevels) {
  const struct {
    const char* what;
    synth::Channels audio;
    bool two_speakers;
    double lufs;
  } cases[] = {
      // EBU Tech 3341 cases 1 and 2.
      {"1 kHz at -23 dBFS in both channels", {tone(1000, {{5, -23}}), tone(1000, {{5, -23}})}, false, -23.0},
      {"1 kHz at -33 dBFS in both channels", {tone(1000, {{5, -33}}), tone(1000, {{5, -33}})}, false, -33.0},
      {"997 Hz at -20 dBFS in both channels", {tone(997, {{5, -20}}), tone(997, {{5, -20}})}, false, -20.0},
      {"1 kHz at 0 dBFS in one channel", {tone(1000, {{5, 0}}), std::vector<float>(220500, 0.0f)}, false, -3.01},
      {"mono 1 kHz at -20 dBFS on one speaker", {tone(1000, {{5, -20}})}, false, -23.01},
      {"mono 1 kHz at -20 dBFS on two speakers", {tone(1000, {{5, -20}})}, true, -20.0},
      // The standard's 48 kHz filter weighs 40 Hz by -5.57 dB, 100 Hz by -1.13 dB and 10 kHz by +4.04 dB.
      {"mono 40 Hz at -20 dBFS", {tone(40, {{5, -20}})}, false, -29.27},
      {"mono 100 Hz at -20 dBFS", {tone(100, {{5, -20}})}, false, -24.83},
      {"mono 10 kHz at -20 dBFS", {tone(10000, {{5, -20}})}, false, -19.66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(synth::integrated_loudness(c.audio, kRate, {.mono_on_two_speakers = c.two_speakers}), c.lufs, 0.1);
  }
}

TEST(Loudness, GatesLeaveOutSilenceAndQuietPassages) {
  const double quiet = -std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::vector<float> mono;  // heard from both speakers, as a stereo pair of equal channels
    double lufs;
  } cases[] = {
      // EBU Tech 3341 cases 3, 4 and 5.
      {"-36, -23, -36 dBFS", tone(1000, {{10, -36}, {60, -23}, {10, -36}}), -23.0},
      {"-72, -36, -23, -36, -72 dBFS", tone(1000, {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}), -23.0},
      {"-26, -20, -26 dBFS", tone(1000, {{20, -26}, {20.1, -20}, {20, -26}}), -23.0},
      {"silence", std::vector<float>(44100, 0.0f), quiet},
      {"below the absolute gate", tone(1000, {{2, -75}}), quiet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double got = synth::integrated_loudness({c.mono}, kRate, {.mono_on_two_speakers = true});
    if (std::isinf(c.lufs)) {
      EXPECT_EQ(got, c.lufs);
    } else {
      EXPECT_NEAR(got, c.lufs, 0.1);
    }
  }
}

// Shorter than a block, a sound reads as its energy spread over one 400 ms block, wherever it lies in the file.
TEST(Loudness, ASoundShorterThanABlockReadsAsItsOneBlock) {
  const double expected = -23.01 + 10.0 * std::log10(0.1 / 0.4);
  const auto burst = tone(1000, {{0.1, -20}});
  for (const auto* where : {"alone", "late in a longer file"}) {
    SCOPED_TRACE(where);
    std::vector<float> file = burst;
    if (std::string_view(where) != "alone") file.insert(file.begin(), 8820, 0.0f);
    EXPECT_NEAR(synth::integrated_loudness({file}, kRate), expected, 0.1);
  }
}

// A loop has no first block: cut anywhere, it reads the same.
TEST(Loudness, ALoopReadsTheSameWhereverItIsCut) {
  auto loop = tone(500, {{1.0, -20}, {1.37, -26}});
  const double reference = synth::integrated_loudness({loop}, kRate, {.loop = true});
  const double peak = synth::true_peak({loop}, true);
  for (std::size_t cut : {std::size_t(4410), std::size_t(30001), std::size_t(50000)}) {
    SCOPED_TRACE(cut);
    auto turned = loop;
    std::rotate(turned.begin(), turned.begin() + std::ptrdiff_t(cut), turned.end());
    EXPECT_NEAR(synth::integrated_loudness({turned}, kRate, {.loop = true}), reference, 0.01);
    EXPECT_NEAR(synth::true_peak({turned}, true), peak, 1e-4);
  }
}

// Steady tones, measured as loops so that no edge rings: 5292 samples hold whole periods of each.
TEST(TruePeak, FindsPeaksBetweenSamples) {
  constexpr double kPeriod = 5292.0 / kRate;
  const struct {
    const char* what;
    std::vector<float> signal;
    double sample_db;
    double true_db;
  } cases[] = {
      {"a quarter of the rate at 45 degrees", tone(kRate / 4.0, {{kPeriod, -6.02}}, std::numbers::pi / 4), -9.03,
       -6.02},
      {"a sixth of the rate", tone(kRate / 6.0, {{kPeriod, -6.02}}), -7.27, -6.02},
      {"1 kHz, sampled near its crests", tone(1000, {{kPeriod, -1}}), -1.0, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double sample = 0.0;
    for (float s : c.signal) sample = std::max(sample, double(std::fabs(s)));
    EXPECT_NEAR(synth::to_db(sample), c.sample_db, 0.05);
    EXPECT_NEAR(synth::to_db(synth::true_peak({c.signal}, true)), c.true_db, 0.05);
  }
}

}  // namespace
}  // namespace synth_test
