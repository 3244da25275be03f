/*
 * Plays the part of an ads network: a load marks the caller's slot as filled, and a show spends
 * that slot to open the card. Delayed loads wait in pending_ until frame() settles them, and
 * frame() also ends a card whose time is up. Each step is reported to the host, and rewards reach
 * the subscribers through the configured listener.
 */
#include "simulated_ads.hpp"

#include <algorithm>
#include <thread>

namespace ads {

void listen_on_own_thread(const std::function<void()>& handlers) { std::thread(handlers).join(); }
void listen_inline(const std::function<void()>& handlers) { handlers(); }

void Simulated::load(AdKind kind, const std::string&, const Slot& slot) {
  report(kind, "request");
  // The fill setting is taken at the request, so a later set_fill does not change a load already
  // waiting.
  const Pending load{now() + options_.fill_delay, kind, slot, options_.fills};
  if (options_.fill_delay <= 0) settle(load);
  else pending_.push_back(load);
}

void Simulated::settle(const Pending& load) {
  // A failed load leaves whatever was loaded before.
  if (load.fills) *load.slot = true;
  report(load.kind, load.fills ? "loaded" : "failed");
}

void Simulated::show(AdKind kind, const Slot& slot) {
  // The slot is tested first and cleared only after the card opens, so an ad refused because
  // another card is up stays loaded.
  if (!*slot || !card_.open(kind, now())) return;
  *slot = false;  // a loaded ad is shown once
  report(kind, "show");
}

std::uint64_t Simulated::subscribe(std::function<void(const Reward&)> handler) {
  handlers_.emplace_back(++last_handler_, std::move(handler));
  return last_handler_;
}

void Simulated::unsubscribe(std::uint64_t id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void Simulated::grant_reward() {
  options_.listener([this] {
    const Reward reward{"reward"};
    for (const auto& handler : handlers_) handler.second(reward);
  });
  report(AdKind::video, "reward");
}

void Simulated::frame() {
  // In the order they were asked for: the trace learns of them as a network would answer.
  const double t = now();
  // Due loads are moved out before settling, so a load() made from a report can add to pending_
  // without disturbing the loop.
  std::vector<Pending> due;
  std::erase_if(pending_, [&](const Pending& p) {
    if (p.due > t) return false;
    due.push_back(p);
    return true;
  });
  for (const Pending& p : due) settle(p);
  if (auto ended = card_.expire(t)) {
    if (ended->kind == AdKind::video && ended->played_to_end) grant_reward();
    report(ended->kind, "closed");
  }
}

bool Simulated::take_tap() {
  const auto ended = card_.tap();
  if (ended) report(ended->kind, "closed");
  return ended.has_value();
}

// No value means the verb is not handled here, an empty string means done, and other text is the
// error.
std::optional<std::string> Simulated::command(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "ads") {
    if (args.size() != 1 || (args[0] != "ready" && args[0] != "empty")) return "expected \"ads ready\" or \"ads empty\"";
    set_fill(args[0] == "ready");
    return "";
  }
  if (verb == "reward") {
    if (!args.empty()) return "reward takes no arguments";
    grant_reward();
    return "";
  }
  return std::nullopt;
}

}  // namespace ads
