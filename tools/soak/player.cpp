#include "player.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/scripted_play.hpp"

namespace soak {

namespace {

// How strongly the monkey is drawn to an object by name; everything else gets kDefaultPull. The buttons that move
// the game on pull hard, so it gets through every scene and back to the title many times an hour, and the quit
// dialog's yes pulls little, so quits do not keep it from the end.
struct Pull {
  const char* name;
  int weight;
};
constexpr Pull kPulls[] = {
    {"PlayBtn", 40}, {"Level1", 40},     {"Level2", 40},     {"Level3", 40},      {"DoneBtn", 12},
    {"ReLoadBtn", 6}, {"DownloadBtn", 5}, {"no_quit", 10},    {"yes_quit", 1},     {"watch", 3},
    {"Close", 8},     {"ok_btn", 8},      {"ok_btn_not", 8},  {"MusicBtn", 2},     {"fbBtn", 1},
    {"MGBtn", 1},
};
constexpr int kDefaultPull = 3;

enum class Action { tap_object, tap_anywhere, back_short, back_long, resize, reward, ads_fill };
struct ActionWeight {
  Action action;
  int weight;
};
constexpr ActionWeight kActions[] = {
    {Action::tap_object, 60}, {Action::tap_anywhere, 15}, {Action::back_short, 2}, {Action::back_long, 1},
    {Action::resize, 2},     {Action::reward, 3},       {Action::ads_fill, 1},
};

// Log lines that mean the game met something it could not do.
constexpr const char* kTroubleLogs[] = {"missing sprite", "missing sound", "no scene named", "unknown behaviour",
                                        "unknown scene script", "no method ", "cannot assign", "clone of a template",
                                        "missing clip", "opens without"};

template <class Item, class WeightOf, class Below>
const Item& weighted(const std::vector<Item>& items, WeightOf weight_of, Below below) {
  long total = 0;
  for (const Item& i : items) total += weight_of(i);
  long r = static_cast<long>(below(static_cast<std::uint64_t>(total)));
  for (const Item& i : items) {
    r -= weight_of(i);
    if (r < 0) return i;
  }
  return items.back();
}

}  // namespace

bool trouble_log(const std::string& text) {
  for (const char* trouble : kTroubleLogs)
    if (text.find(trouble) != std::string::npos) return true;
  return false;
}

// The engine's own list of touchable objects, by the centres of their colliders. While the grown-ups' card is up
// it is all a finger reaches, and its keys are the buttons a child taps (none while they wait after a wrong answer).
std::vector<Player::Target> Player::targets(eng::Engine& engine, const kit::ParentalGate& gate) {
  std::vector<Target> out;
  if (gate.showing()) {
    if (gate.wait_left() > 0) return out;
    for (int k = 0; k < kit::ParentalGate::kKeys; ++k) {
      const kit::ParentalGate::Box b = gate.key(k);
      const std::string name = k == kit::ParentalGate::kCorrectKey ? "gate correct"
                               : k == kit::ParentalGate::kOkKey    ? "gate ok"
                                                                   : "gate " + std::to_string(k);
      out.push_back({name, b.centre_x(), b.centre_y()});
    }
    return out;
  }
  const plat::Size s = engine.screen_size();
  for (const eng::Json& t : eng::touchables(engine)) {
    const float x = t["x"].get<float>() + t["w"].get<float>() / 2, y = t["y"].get<float>() + t["h"].get<float>() / 2;
    // A finger cannot reach what is parked off the screen (the closed quit dialog).
    if (x < 0 || y < 0 || x >= static_cast<float>(s.w) || y >= static_cast<float>(s.h)) continue;
    out.push_back({t["name"].get<std::string>(), x, y});
  }
  return out;
}

void Player::tap(eng::Engine& engine, const kit::ParentalGate& gate, float x, float y, Plan& plan) const {
  // Without quits no tap lands on the quit dialog's yes, whatever it was aimed at: the topmost collider wins (the
  // grown-ups' card takes a tap before any of them).
  if (!quits_ && !gate.showing()) {
    const eng::Vec3 at = engine.camera().to_world(x, y);
    if (engine.world().point_test(at.x, at.y).name() == "yes_quit") return;
  }
  plat::FrameInput in;
  in.pointer_pressed = true;
  in.pointer_x = x;
  in.pointer_y = y;
  plan.frames.push_back({in, 1});
}

Plan Player::next(eng::Engine& engine, game::Game& game) {
  Plan plan;
  const auto draw = [this](std::uint64_t n) { return below(n); };
  static const std::vector<ActionWeight> actions(std::begin(kActions), std::end(kActions));
  const Action action = weighted(actions, [](const ActionWeight& a) { return a.weight; }, draw).action;
  switch (action) {
    case Action::tap_object: {
      const std::vector<Target> ts = targets(engine, game.gate());
      if (ts.empty()) break;
      const Target& t = weighted(ts, [](const Target& c) {
        for (const Pull& p : kPulls)
          if (c.name == p.name) return p.weight;
        return kDefaultPull;
      }, draw);
      ++counts_.taps_on_objects;
      if (std::find(tapped_.begin(), tapped_.end(), t.name) == tapped_.end()) tapped_.push_back(t.name);
      tap(engine, game.gate(), t.x, t.y, plan);
      break;
    }
    case Action::tap_anywhere: {
      const plat::Size s = engine.screen_size();
      const float x = static_cast<float>(below(static_cast<std::uint64_t>(s.w)));
      const float y = static_cast<float>(below(static_cast<std::uint64_t>(s.h)));
      ++counts_.taps_anywhere;
      tap(engine, game.gate(), x, y, plan);
      break;
    }
    case Action::back_short:
    case Action::back_long: {
      const bool is_long = action == Action::back_long;
      ++(is_long ? counts_.back_long : counts_.back_short);
      plat::FrameInput in;
      in.back_held = true;
      plan.frames.push_back({in, is_long ? between(kFps, 3 * kFps) : 1, true});
      break;
    }
    case Action::resize: {
      if (fixed_screen_) break;
      plat::Size next = screen_;
      while (next == screen_) next = kScreens[below(std::size(kScreens))];
      screen_ = next;
      plan.resized = true;
      ++counts_.resizes;
      break;
    }
    case Action::reward:
      // As a play script's "reward": the stand-in network raises it (on its own thread where there is one) and
      // returns once its handlers have run, so the same seed sees it on the same frame.
      game.command("reward", {});
      ++counts_.rewards;
      break;
    case Action::ads_fill:
      ads_fill_ = !ads_fill_;
      game.command("ads", {ads_fill_ ? "ready" : "empty"});
      ++counts_.ads_fill_changes;
      break;
  }
  // Mostly quick taps, now and then a pause long enough for a timed sequence to play out.
  const long r = static_cast<long>(below(100));
  plan.frames.push_back({{}, r < 60 ? between(5, 30) : r < 90 ? between(30, 180) : between(180, 900)});
  return plan;
}

double slope_kb_per_hour(const std::vector<std::pair<double, long>>& samples) {
  if (samples.size() < 2) return 0;
  double mx = 0, my = 0;
  for (const auto& [t, kb] : samples) {
    mx += t / 3600.0;
    my += static_cast<double>(kb);
  }
  mx /= static_cast<double>(samples.size());
  my /= static_cast<double>(samples.size());
  double sxy = 0, sxx = 0;
  for (const auto& [t, kb] : samples) {
    sxy += (t / 3600.0 - mx) * (static_cast<double>(kb) - my);
    sxx += (t / 3600.0 - mx) * (t / 3600.0 - mx);
  }
  return sxx > 0 ? sxy / sxx : 0;
}

eng::Json pooled_growth_kb_per_hour(const std::vector<std::vector<std::pair<double, long>>>& apps, double min_span_s,
                                    std::size_t* apps_counted) {
  double sxy = 0, sxx = 0;
  std::size_t counted = 0;
  for (const auto& app : apps) {
    if (app.empty() || app.back().first - app.front().first < min_span_s) continue;
    ++counted;
    double mt = 0, mk = 0;
    for (const auto& [t, kb] : app) {
      mt += t / 3600.0 / double(app.size());
      mk += double(kb) / double(app.size());
    }
    for (const auto& [t, kb] : app) {
      sxy += (t / 3600.0 - mt) * (double(kb) - mk);
      sxx += (t / 3600.0 - mt) * (t / 3600.0 - mt);
    }
  }
  if (apps_counted) *apps_counted = counted;
  return sxx > 0 ? eng::Json(std::round(sxy / sxx * 10) / 10) : eng::Json(nullptr);
}

void GateCounts::count(const eng::Json& e) {
  const std::string kind = e["event"].get<std::string>();
  if (kind == "url") ++links_opened;
  if (kind != "gate") return;
  const std::string action = e["action"].get<std::string>();
  if (action == "open") ++cards_opened;
  if (action == "answer") {
    ++answers;
    if (e["right"].get<bool>()) ++right;
  }
}

void GateCounts::report(eng::Json& r) const {
  r["gate_cards_opened"] = cards_opened;
  r["gate_answers"] = answers;
  r["gate_right"] = right;
  r["links_opened"] = links_opened;
}

void Player::report_counts(eng::Json& r) const {
  const Counts& c = counts_;
  r["taps"] = c.taps_on_objects + c.taps_anywhere;
  r["taps_on_objects"] = c.taps_on_objects;
  r["taps_anywhere"] = c.taps_anywhere;
  r["objects_tapped"] = tapped_.size();
  r["back_short"] = c.back_short;
  r["back_long"] = c.back_long;
  r["resizes"] = c.resizes;
  r["rewards"] = c.rewards;
  r["ads_fill_changes"] = c.ads_fill_changes;
}

}  // namespace soak
