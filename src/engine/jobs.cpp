#include "engine/jobs.hpp"

#include "platform/threads.hpp"

namespace eng {

// Without threads (the browser), the platform hands the slow part of the work (decoding an image, encoding the
// picture) to the browser, so the work posted here only starts that and runs at once.
BackgroundJobs::BackgroundJobs() {
  if constexpr (plat::kHasThreads) thread_ = std::thread([this] { run(); });
}

BackgroundJobs::~BackgroundJobs() { stop(); }

void BackgroundJobs::post(Work work, Priority priority) {
  if constexpr (!plat::kHasThreads) {
    if (stopping_) return;
    if (Then then = work()) finished_.push_back(std::move(then));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    (priority == Priority::urgent ? urgent_ : ahead_).push_back(std::move(work));
  }
  wake_.notify_one();
}

int BackgroundJobs::deliver() {
  std::vector<Then> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(finished_);
  }
  for (Then& then : ready) then();
  return static_cast<int>(ready.size());
}

void BackgroundJobs::settle_urgent() {
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return urgent_.empty() && !running_urgent_; });
  }
  deliver();
}

void BackgroundJobs::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
    ahead_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  finished_.clear();
}

bool BackgroundJobs::busy() const {
  std::lock_guard lock(mutex_);
  return running_job_ || !urgent_.empty() || !ahead_.empty();
}

bool BackgroundJobs::pending() const {
  std::lock_guard lock(mutex_);
  return running_job_ || !urgent_.empty() || !ahead_.empty() || !finished_.empty();
}

void BackgroundJobs::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !ahead_.empty(); });
    if (urgent_.empty() && (stopping_ || ahead_.empty())) {
      if (stopping_) return;
      continue;
    }
    const bool urgent = !urgent_.empty();
    std::deque<Work>& queue = urgent ? urgent_ : ahead_;
    Work work = std::move(queue.front());
    queue.pop_front();
    running_job_ = true;
    running_urgent_ = urgent;
    lock.unlock();
    Then then = work();
    lock.lock();
    running_job_ = running_urgent_ = false;
    if (then) finished_.push_back(std::move(then));
    if (urgent_.empty()) idle_.notify_all();
  }
}


}  // namespace eng
