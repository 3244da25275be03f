#pragma once
// Work that must not hold up a frame (decoding the next scene's images, writing the saved picture), and what
// follows from it (making a texture, the toast), which runs back on the main thread, between frames, when the
// main thread asks. The main decides how the work runs and hands the engine its runner: on threads of the game's
// own on the desktop (ThreadJobs), at once where the platform hands the slow part to the browser (InlineJobs).

#include <functional>
#include <vector>

namespace eng {

class JobRunner {
 public:
  using Then = std::function<void()>;
  using Work = std::function<Then()>;
  // Urgent work (a picture the player is waiting for) goes before work queued in advance (images).
  enum class Priority { urgent, ahead };

  virtual ~JobRunner() = default;
  // `work` runs off the frame; what it returns (if anything) runs on the main thread in deliver().
  virtual void post(Work work, Priority priority = Priority::ahead) = 0;
  // Runs on the calling thread what finished work left to do, in the order the work finished. Returns how many.
  virtual int deliver() = 0;
  // Waits until all urgent work is done, then delivers.
  virtual void settle_urgent() = 0;
  // Finishes urgent work, drops work queued ahead and anything left to deliver; no work runs after this.
  virtual void stop() = 0;
  virtual bool busy() const = 0;
  // Work queued, running or left to deliver.
  virtual bool pending() const = 0;
};

// Runs work at once, on the thread that posts it; what follows waits for deliver(), as it would from a thread.
class InlineJobs final : public JobRunner {
 public:
  void post(Work work, Priority priority = Priority::ahead) override;
  int deliver() override;
  void settle_urgent() override { deliver(); }
  void stop() override;
  bool busy() const override { return false; }
  bool pending() const override { return !finished_.empty(); }

 private:
  std::vector<Then> finished_;
  bool stopping_ = false;
};

}  // namespace eng
