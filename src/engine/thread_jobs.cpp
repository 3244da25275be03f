#include "engine/thread_jobs.hpp"

#include <algorithm>

namespace eng {

ThreadJobs::ThreadJobs(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { run(); });
}

ThreadJobs::~ThreadJobs() { stop(); }

void ThreadJobs::post(Work work, Priority priority) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    (priority == Priority::urgent ? urgent_ : ahead_).push_back(std::move(work));
  }
  wake_.notify_one();
}

int ThreadJobs::deliver() {
  std::vector<Then> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(finished_);
  }
  for (Then& then : ready) then();
  return static_cast<int>(ready.size());
}

void ThreadJobs::settle_urgent() {
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return urgent_.empty() && !running_urgent_; });
  }
  deliver();
}

void ThreadJobs::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ahead_.clear();
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& t : threads) t.join();
  std::lock_guard lock(mutex_);
  finished_.clear();
}

bool ThreadJobs::busy() const {
  std::lock_guard lock(mutex_);
  return running_ > 0 || !urgent_.empty() || !ahead_.empty();
}

bool ThreadJobs::pending() const {
  std::lock_guard lock(mutex_);
  return running_ > 0 || !urgent_.empty() || !ahead_.empty() || !finished_.empty();
}

void ThreadJobs::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Urgent work one job at a time, whichever thread takes it; work ahead on any free thread.
    const auto urgent_free = [this] { return !urgent_.empty() && !running_urgent_; };
    wake_.wait(lock, [&] { return urgent_free() || !ahead_.empty() || (stopping_ && urgent_.empty()); });
    const bool urgent = urgent_free();
    if (!urgent && ahead_.empty()) return;  // stopping, and no urgent work is left to start
    std::deque<Work>& queue = urgent ? urgent_ : ahead_;
    Work work = std::move(queue.front());
    queue.pop_front();
    ++running_;
    if (urgent) running_urgent_ = true;
    lock.unlock();
    Then then = work();
    lock.lock();
    --running_;
    if (then) finished_.push_back(std::move(then));
    if (urgent) {
      running_urgent_ = false;
      // The next urgent job may be waiting for this one, and settle_urgent() for all of them.
      wake_.notify_all();
      if (urgent_.empty()) idle_.notify_all();
    }
  }
}

}  // namespace eng
