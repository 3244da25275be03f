#pragma once
// Work that must not hold up a frame (decoding the next scene's images, writing the saved picture) runs on
// background threads. Work queued ahead (images) runs on all of them at once, so that a scene's large image does
// not keep its small ones waiting; urgent work (the picture) runs one job at a time, in order. What follows from
// work (making a texture, the toast) runs back on the main thread, between frames, when the main thread asks.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class BackgroundJobs {
 public:
  using Then = std::function<void()>;
  using Work = std::function<Then()>;
  // Urgent work (a picture the player is waiting for) goes before work queued in advance (images).
  enum class Priority { urgent, ahead };

  explicit BackgroundJobs(int threads = 1);
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;
  ~BackgroundJobs();

  // The game's decodes run on one: more decode a scene's images together, but each holds its pixels at the same
  // time (three took the peak memory from about 137 MB to 160 MB), and the first frame waits for one image anyway.
  static constexpr int kGameThreads = 1;

  // `work` runs on a background thread; what it returns (if anything) runs on the main thread in deliver().
  void post(Work work, Priority priority = Priority::ahead);
  // Runs on the calling thread what finished work left to do, in the order the work finished. Returns how many.
  int deliver();
  // Waits until all urgent work is done, then delivers.
  void settle_urgent();
  // Finishes urgent work, drops work queued ahead and anything left to deliver; no work runs after this.
  void stop();
  bool busy() const;
  // Work queued, running or left to deliver.
  bool pending() const;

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
