#pragma once
// Jobs on background threads of the game's own (the desktop). Work queued ahead (images) runs on all of them at
// once, so that a scene's large image does not keep its small ones waiting; urgent work (the picture) runs one job
// at a time, in order.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/jobs.hpp"

namespace eng {

class ThreadJobs final : public JobRunner {
 public:
  // The game's decodes run on one: more decode a scene's images together, but each holds its pixels at the same
  // time (three took the peak memory from about 137 MB to 160 MB), and the first frame waits for one image anyway.
  static constexpr int kGameThreads = 1;

  explicit ThreadJobs(int threads = kGameThreads);
  ThreadJobs(const ThreadJobs&) = delete;
  ThreadJobs& operator=(const ThreadJobs&) = delete;
  ~ThreadJobs() override;

  void post(Work work, Priority priority = Priority::ahead) override;
  int deliver() override;
  void settle_urgent() override;
  void stop() override;
  bool busy() const override;
  bool pending() const override;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Work> urgent_, ahead_;
  std::vector<Then> finished_;
  int running_ = 0;
  bool running_urgent_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace eng
