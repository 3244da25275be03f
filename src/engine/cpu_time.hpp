#pragma once
// This thread's CPU time: what a frame costs the main thread, whatever else the machine runs.

#include <ctime>

namespace eng {

inline double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace eng
