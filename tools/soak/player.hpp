#pragma once
// The soak's seeded random player, apart from what it plays on: it looks at the game (what can be tapped, the
// screen) and says what to do next as a plan of frames, so that the headless soak runs a plan at once and the
// browser's a few frames per animation frame, with the same choices for the same seed.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game.hpp"
#include "kit/parental_gate.hpp"
#include "platform/platform.hpp"

namespace soak {

constexpr long kFps = 60;

// Phone and tablet screens, landscape; none so big that a saved picture is slow.
constexpr plat::Size kScreens[] = {{2400, 1080}, {1920, 1080}, {2048, 1536}, {1280, 720}, {1024, 768}};
constexpr plat::Size kFirstScreen = kScreens[1];

// Whether a log line means the game met something it could not do.
bool trouble_log(const std::string& text);

// What the player did, by kind.
struct Counts {
  long taps_on_objects = 0, taps_anywhere = 0, back_short = 0, back_long = 0, resizes = 0;
  long rewards = 0, ads_fill_changes = 0;
};

// What the grown-ups' card let through, from the trace: cards opened, answers typed, right ones, and addresses
// opened (with the gate on, only a right answer opens one).
struct GateCounts {
  long cards_opened = 0, answers = 0, right = 0, links_opened = 0;
  void count(const eng::Json& event);
  void report(eng::Json& report) const;
};

// Frames to run, each run of them with one input.
struct Plan {
  struct Frames {
    plat::FrameInput input;
    long count = 0;
    bool until_quit = false;  // a quit ends this run of frames (Back held)
  };
  std::vector<Frames> frames;
  bool resized = false;  // to the player's screen(), before the frames
};

class Player {
 public:
  // With `screen`, the player keeps to that one screen and never resizes.
  Player(std::uint64_t seed, bool quits, std::optional<plat::Size> screen = std::nullopt)
      : rng_(seed), quits_(quits), fixed_screen_(screen.has_value()), screen_(screen.value_or(kFirstScreen)) {}

  // The next action on this game: a reward or an ad fill change happens here and now; taps, Back and a resize
  // come as the plan, followed by a pause.
  Plan next(eng::Engine& engine, game::Game& game);
  plat::Size screen() const { return screen_; }
  const Counts& counts() const { return counts_; }
  // What it did, into a soak's report (taps, Back presses, resizes, rewards, ad fill changes).
  void report_counts(eng::Json& report) const;
  // Every object name tapped so far.
  const std::vector<std::string>& tapped() const { return tapped_; }
  // An app starts again: the ads fill it saw is the service's default again.
  void app_started() { ads_fill_ = false; }

 private:
  struct Target {
    std::string name;
    float x = 0, y = 0;
  };
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  long between(long lo, long hi) { return lo + static_cast<long>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  static std::vector<Target> targets(eng::Engine& engine, const kit::ParentalGate& gate);
  void tap(eng::Engine& engine, const kit::ParentalGate& gate, float x, float y, Plan& plan) const;

  std::mt19937_64 rng_;
  bool quits_;
  bool fixed_screen_;
  plat::Size screen_;
  bool ads_fill_ = false;
  Counts counts_;
  std::vector<std::string> tapped_;
};

// Least-squares slope of kB over hours; 0 with fewer than two distinct times.
double slope_kb_per_hour(const std::vector<std::pair<double, long>>& samples);
// The slope within each app's readings about their own means, pooled over the apps; apps whose readings span less
// than `min_span_s` count for nothing. Null when none counts.
eng::Json pooled_growth_kb_per_hour(const std::vector<std::vector<std::pair<double, long>>>& apps, double min_span_s,
                                    std::size_t* apps_counted = nullptr);

}  // namespace soak
