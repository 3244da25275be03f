/*
 * Runs work inside post() itself and queues only the follow-up it returns, until deliver() or
 * stop() empties the queue.
 */
#include "engine/jobs.hpp"

namespace eng {

void InlineJobs::post(Work work, Priority) {
  if (stopping_) return;
  if (Then then = work()) finished_.push_back(std::move(then));
}

int InlineJobs::deliver() {
  std::vector<Then> ready;
  // Swapped out first, so a follow-up that posts again adds to the next delivery.
  ready.swap(finished_);
  for (Then& then : ready) then();
  return static_cast<int>(ready.size());
}

void InlineJobs::stop() {
  stopping_ = true;
  finished_.clear();
}

}  // namespace eng
