/*
 * Ad objects pass their calls to the service along with their slot, the shared flag loaded()
 * reads; a Subscription unsubscribes when destroyed or overwritten.
 */
#include "services/ads.hpp"

namespace ads {

const char* kind_name(AdKind kind) { return kind == AdKind::video ? "video" : "interstitial"; }

void Interstitial::load(const AdRequest&) { service_.load(AdKind::interstitial, unit_id_, slot_); }
void Interstitial::show() { service_.show(AdKind::interstitial, slot_); }

void RewardedVideo::load(const AdRequest&, const std::string& unit_id) { service_.load(AdKind::video, unit_id, slot_); }
void RewardedVideo::show() { service_.show(AdKind::video, slot_); }
Subscription RewardedVideo::on_rewarded(std::function<void(const Reward&)> handler) {
  return Subscription(&service_, service_.subscribe(std::move(handler)));
}

Subscription& Subscription::operator=(Subscription&& o) noexcept {
  // Without this check a self-move would unsubscribe the handler yet keep its id.
  if (this != &o) {
    if (service_) service_->unsubscribe(id_);
    // Emptying the source leaves one owner, so its destructor cannot end the subscription moved
    // here.
    service_ = std::exchange(o.service_, nullptr);
    id_ = o.id_;
  }
  return *this;
}
Subscription::~Subscription() {
  if (service_) service_->unsubscribe(id_);
}

}  // namespace ads
