#pragma once
// What a shown stand-in ad looks like: a plain full-screen card over the game with a countdown. It closes by
// itself when its time is up or early on a tap; only a video that ran its full time has earned a reward.

#include <optional>

#include "services/ads.hpp"

namespace ads {

class AdCard {
 public:
  static constexpr double kInterstitialSeconds = 3.0;
  static constexpr double kVideoSeconds = 5.0;

  struct Ended {
    AdKind kind;
    bool played_to_end;
  };

  // False when a card is already up: one ad covers the game at a time.
  bool open(AdKind kind, double now);
  bool showing() const { return kind_.has_value(); }
  std::optional<AdKind> kind() const { return kind_; }
  // Whole seconds left on the countdown (1 in the card's last second).
  int seconds_left(double now) const;

  // The card whose time is up, once.
  std::optional<Ended> expire(double now);
  // A tap closes the card early.
  std::optional<Ended> tap();
  void close() { kind_.reset(); }

  // False when no card is up.
  bool draw(plat::Platform& platform, double now) const;

 private:
  double duration() const { return *kind_ == AdKind::video ? kVideoSeconds : kInterstitialSeconds; }
  std::optional<AdKind> kind_;
  double opened_at_ = 0;
};

}  // namespace ads
