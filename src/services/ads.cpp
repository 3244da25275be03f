#include "services/ads.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/threads.hpp"
#include "services/ad_card.hpp"
#include "services/ads_service.hpp"

namespace ads {

struct Interstitial::State {
  std::string unit_id;
  std::atomic<bool> loaded = false;
};

using Clock = std::chrono::steady_clock;
using Flag = std::shared_ptr<std::atomic<bool>>;

struct Service::Impl {
 public:
  // Without threads (the browser), the service's jobs run on the main thread, at once or in the first frame
  // after they are due.
  explicit Impl(ServiceOptions options) : options_(std::move(options)) {
    if constexpr (plat::kHasThreads) worker_ = std::thread([this] { run(); });
  }

  ~Impl() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }

  // Main thread only.
  bool fills = false;
  AdCard card;
  // The shared video's one slot: written by the service thread, read by the levels.
  const Flag video_loaded = std::make_shared<std::atomic<bool>>(false);

  void load(AdKind kind, Flag loaded) {
    report(kind, "request");
    if (plat::kHasThreads && !options_.scripted) {
      post([this, kind, loaded] { finish_load(kind, loaded, true); }, options_.fill_delay, false);
      return;
    }
    // (No ads network in the browser: there every load is settled at once by the fill mode, which fails unless a
    // play script asks for fill.)
    const bool fill = fills;
    post([this, kind, loaded, fill] { finish_load(kind, loaded, fill); }, 0, true);
    report_finished();
  }

  void show(AdKind kind, std::atomic<bool>& loaded) {
    if (!loaded.load() || !card.open(kind, now())) return;
    loaded.store(false);  // a loaded ad is shown once
    report(kind, "show");
  }

  std::uint64_t subscribe(std::function<void(const Reward&)> handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(++last_handler_, std::move(handler));
    return last_handler_;
  }
  void unsubscribe(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }

  void grant_reward() {
    post(
        [this] {
          // Under the lock, so that a subscription that ends has no handler running afterwards.
          std::lock_guard lock(mutex_);
          const Reward reward{"reward", 1};
          for (const auto& handler : handlers_) handler.second(reward);
        },
        0, true);
    report(AdKind::video, "reward");
  }

  void frame() {
    if constexpr (!plat::kHasThreads) run_due();
    report_finished();
    if (auto ended = card.expire(now())) {
      if (ended->kind == AdKind::video && ended->played_to_end) grant_reward();
      report(ended->kind, "closed");
    }
  }

  bool tap_card() {
    const auto ended = card.tap();
    if (ended) report(ended->kind, "closed");
    return ended.has_value();
  }

  double now() const { return options_.now ? options_.now() : 0.0; }

 private:
  struct Job {
    std::function<void()> work;
    std::shared_ptr<bool> done;  // under mutex_; set when the job has run
  };
  struct Finished {
    AdKind kind;
    bool filled;
  };

  void report(AdKind kind, const char* action) {
    if (options_.report) options_.report(kind_name(kind), action);
  }

  // Service thread.
  void finish_load(AdKind kind, const Flag& loaded, bool fill) {
    // A failed load leaves whatever was loaded before.
    if (fill) loaded->store(true);
    std::lock_guard lock(mutex_);
    finished_.push_back({kind, fill});
  }

  // Main thread: the trace learns of finished loads here, never from the service thread.
  void report_finished() {
    std::vector<Finished> finished;
    {
      std::lock_guard lock(mutex_);
      finished.swap(finished_);
    }
    for (const auto& f : finished) report(f.kind, f.filled ? "loaded" : "failed");
  }

  void post(std::function<void()> work, double delay_seconds, bool wait) {
    if constexpr (!plat::kHasThreads) post_here(std::move(work), delay_seconds);
    else post_to_thread(std::move(work), delay_seconds, wait);
  }

  // Without threads: due work runs now, later work in the first frame after it is due (run_due).
  void post_here(std::function<void()> work, double delay_seconds) {
    if (delay_seconds <= 0) {
      work();
      return;
    }
    jobs_.emplace(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(delay_seconds)),
                  Job{std::move(work), nullptr});
  }

  void run_due() {
    while (!jobs_.empty() && jobs_.begin()->first <= Clock::now()) {
      Job job = std::move(jobs_.begin()->second);
      jobs_.erase(jobs_.begin());
      job.work();
    }
  }
  void post_to_thread(std::function<void()> work, double delay_seconds, bool wait) {
    auto done = wait ? std::make_shared<bool>(false) : nullptr;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(delay_seconds));
    std::unique_lock lock(mutex_);
    jobs_.emplace(due, Job{std::move(work), done});
    wake_.notify_all();
    if (wait) settled_.wait(lock, [&] { return *done; });
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (jobs_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const auto due = jobs_.begin()->first;
      if (Clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      Job job = std::move(jobs_.begin()->second);
      jobs_.erase(jobs_.begin());
      lock.unlock();
      job.work();
      lock.lock();
      if (job.done) {
        *job.done = true;
        settled_.notify_all();
      }
    }
  }

  const ServiceOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;     // the service thread: a job arrived or it is time to stop
  std::condition_variable settled_;  // the main thread: a job it waits for has run
  std::multimap<Clock::time_point, Job> jobs_;
  std::vector<Finished> finished_;
  std::vector<std::pair<std::uint64_t, std::function<void(const Reward&)>>> handlers_;
  std::uint64_t last_handler_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: it starts once everything above exists
};

// ---- the service ------------------------------------------------------------------------------------------------

Service::Service(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Service::~Service() = default;

void Service::initialize(const std::string&) {}
void Service::set_fill(bool fills) { impl_->fills = fills; }
void Service::grant_reward() { impl_->grant_reward(); }
void Service::frame() { impl_->frame(); }
bool Service::draw_card(plat::Platform& platform) { return impl_->card.draw(platform, impl_->now()); }
bool Service::tap_card() { return impl_->tap_card(); }
bool Service::card_showing() const { return impl_->card.showing(); }

// ---- the SDK-shaped API ----------------------------------------------------------------------------------------

Interstitial::Interstitial(Service& service, std::string unit_id)
    : service_(service), state_(std::make_shared<State>()) {
  state_->unit_id = std::move(unit_id);
}
Interstitial::~Interstitial() = default;

void Interstitial::load(const AdRequest&) {
  // The job shares ownership of the flag: an ad dropped while it loads is finished harmlessly.
  service_.impl_->load(AdKind::interstitial, Flag(state_, &state_->loaded));
}
bool Interstitial::loaded() const { return state_->loaded.load(); }
void Interstitial::show() { service_.impl_->show(AdKind::interstitial, state_->loaded); }

void RewardedVideo::load(const AdRequest&, const std::string&) {
  service_.impl_->load(AdKind::video, service_.impl_->video_loaded);
}
bool RewardedVideo::loaded() const { return service_.impl_->video_loaded->load(); }
void RewardedVideo::show() { service_.impl_->show(AdKind::video, *service_.impl_->video_loaded); }
Subscription RewardedVideo::on_rewarded(std::function<void(const Reward&)> handler) {
  return Subscription(&service_, service_.impl_->subscribe(std::move(handler)));
}

Subscription& Subscription::operator=(Subscription&& o) noexcept {
  if (this != &o) {
    if (service_) service_->impl_->unsubscribe(id_);
    service_ = std::exchange(o.service_, nullptr);
    id_ = o.id_;
  }
  return *this;
}
Subscription::~Subscription() {
  if (service_) service_->impl_->unsubscribe(id_);
}

}  // namespace ads
