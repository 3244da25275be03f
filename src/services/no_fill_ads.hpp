#pragma once
// The game's own ads service. No ads network is wired in, so every request reports no fill at once, and nothing
// ever shows or grants a reward: the level loads on schedule and a "watch" tap only asks again. The game's ad
// hooks, their trace events and the ads script's start-up stay as they are.

#include "services/ads.hpp"

namespace ads {

class NoFill final : public Service {
 public:
  explicit NoFill(Host host) : host_(std::move(host)) {}

  void initialize(const std::string&) override {}
  void load(AdKind kind, const std::string& unit_id, const Slot& slot) override;
  void show(AdKind, const Slot&) override {}  // no slot is ever filled
  std::uint64_t subscribe(std::function<void(const Reward&)>) override { return ++last_subscription_; }
  void unsubscribe(std::uint64_t) override {}
  void frame() override {}
  bool draw_overlay(plat::Platform&) override { return false; }
  bool take_tap() override { return false; }
  std::optional<std::string> command(const std::string&, const std::vector<std::string>&) override {
    return std::nullopt;
  }

 private:
  Host host_;
  std::uint64_t last_subscription_ = 0;
};

}  // namespace ads
