/*
 * Adds a room tail to a buffer in place. Every input frame is summed to mono and scaled down, held
 * in a predelay ring, then fed to one network per output channel, where parallel combs build the
 * decaying echoes and all-passes in series smear them. The networks' outputs are cross-mixed by
 * width and added to the dry signal. The tail estimate shares its feedback formula with the
 * processing, so the two agree on how long the room rings.
 */
#include "reverb.hpp"

#include <array>
#include <cmath>

namespace synth {
namespace {

// Mutually prime lengths (samples at 44.1 kHz) so the echoes don't line up into a pitch.
constexpr std::array<std::size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllPasses = {556, 441, 341, 225};
constexpr std::size_t kStereoSpread = 23;
constexpr double kInputGain = 0.03;

class Comb {
 public:
  explicit Comb(std::size_t length) : buf_(length, 0.0) {}

  // The slot at pos_ holds what was stored one buffer length ago, so it is read before being
  // overwritten. store_ low-passes the feedback path, which makes high frequencies die sooner than
  // low ones.
  double process(double in, double feedback, double damp) {
    const double out = buf_[pos_];
    store_ = out * (1.0 - damp) + store_ * damp;
    buf_[pos_] = in + store_ * feedback;
    pos_ = (pos_ + 1) % buf_.size();
    return out;
  }

 private:
  std::vector<double> buf_;
  std::size_t pos_ = 0;
  double store_ = 0.0;
};

class AllPass {
 public:
  explicit AllPass(std::size_t length) : buf_(length, 0.0) {}

  double process(double in) {
    const double delayed = buf_[pos_];
    buf_[pos_] = in + delayed * 0.5;
    pos_ = (pos_ + 1) % buf_.size();
    return delayed - in;
  }

 private:
  std::vector<double> buf_;
  std::size_t pos_ = 0;
};

struct Network {
  std::vector<Comb> combs;
  std::vector<AllPass> allpasses;

  explicit Network(std::size_t spread) {
    for (auto n : kCombs) combs.emplace_back(n + spread);
    for (auto n : kAllPasses) allpasses.emplace_back(n + spread);
  }

  double process(double in, double feedback, double damp) {
    double out = 0.0;
    for (auto& c : combs) out += c.process(in, feedback, damp);
    for (auto& a : allpasses) out = a.process(out);
    return out;
  }
};

// Size 0..1 maps to 0.7..0.98; staying below 1 is what makes the combs decay, and keeps the
// logarithm in reverb_tail non-zero.
double comb_feedback(const Reverb& reverb) { return 0.7 + 0.28 * reverb.size; }

}  // namespace

double reverb_tail(const Reverb& reverb, double decibels) {
  // Each trip round a comb multiplies the level by the feedback. Size 0.7 gives 0.896, so 90 dB
  // takes about 94 trips of 1640 samples, roughly 3.5 s.
  const double passes = decibels / 20.0 / -std::log10(comb_feedback(reverb));
  const double longest = double(kCombs.back() + kStereoSpread) / kSampleRate;
  return reverb.predelay + passes * longest;
}

void apply_reverb(const Reverb& reverb, Channels& audio) {
  if (reverb.mix <= 0.0 || audio.empty()) return;
  const std::size_t frames = audio[0].size();
  const std::size_t channels = audio.size();
  const double feedback = comb_feedback(reverb);
  const double damp = 0.4 * reverb.damp;

  std::vector<Network> nets;
  for (std::size_t c = 0; c < channels; ++c) nets.emplace_back(c * kStereoSpread);

  const auto predelay = static_cast<std::size_t>(std::lround(reverb.predelay * kSampleRate));
  // One slot more than the delay: after writing and advancing, pre_pos is at the oldest sample, or
  // at the one just written when predelay is 0.
  std::vector<double> pre(predelay + 1, 0.0);
  std::size_t pre_pos = 0;

  // Each channel hears mostly its own network and a little of the other's, less of it the wider the room.
  const double own = 0.5 + 0.5 * reverb.width;
  const double other = 0.5 - 0.5 * reverb.width;

  std::vector<double> wet(channels);
  for (std::size_t i = 0; i < frames; ++i) {
    double in = 0.0;
    for (const auto& ch : audio) in += ch[i];
    in *= kInputGain / double(channels);
    pre[pre_pos] = in;
    pre_pos = (pre_pos + 1) % pre.size();
    const double delayed = pre[pre_pos];

    for (std::size_t c = 0; c < channels; ++c) wet[c] = nets[c].process(delayed, feedback, damp);
    if (channels == 1) {
      audio[0][i] = static_cast<float>(audio[0][i] + reverb.mix * wet[0]);
    } else {
      const double l = wet[0] * own + wet[1] * other;
      const double r = wet[1] * own + wet[0] * other;
      audio[0][i] = static_cast<float>(audio[0][i] + reverb.mix * l);
      audio[1][i] = static_cast<float>(audio[1][i] + reverb.mix * r);
    }
  }
}

}  // namespace synth
