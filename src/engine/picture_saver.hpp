#pragma once
// Pictures of the scene: asked for during a frame, taken from that frame's drawing, and kept by the platform its
// own way or encoded and written to the data folder on the background thread. Each ends in "file" or "file_error"
// in the trace and then its `done` on the main thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/files.hpp"
#include "engine/jobs.hpp"
#include "engine/trace.hpp"
#include "platform/platform.hpp"

namespace eng {

class PictureSaver {
 public:
  PictureSaver(plat::Platform& platform, JobRunner& jobs, Trace& trace)
      : platform_(platform), jobs_(jobs), trace_(trace) {}

  void request(const std::string& stem, std::function<void(const SaveResult&)> done) {
    requests_.push_back({stem, std::move(done)});
  }
  bool pending() const { return !requests_.empty(); }
  // With the frame drawn: takes the pictures asked for into `folder` under new names. Returns the main thread's
  // cost in milliseconds (one copy of the frame).
  double take(const std::string& folder);

  // The system calls that saves go through; tests play a full or broken disk here. Called on the background thread.
  FileOps file_ops = FileOps::system();

 private:
  struct Request {
    std::string stem;
    std::function<void(const SaveResult&)> done;
  };
  void report(const SaveResult& result, const std::string& folder, const std::string& stem, std::size_t bytes);

  plat::Platform& platform_;
  JobRunner& jobs_;
  Trace& trace_;
  std::vector<Request> requests_;
};

}  // namespace eng
