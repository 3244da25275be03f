#pragma once
// The trace: JSON Lines of everything a player could see or hear, for scripted play and tests.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::ordered_json;

class Trace {
 public:
  // Every line gets "t" (game seconds, 3 decimals), "frame" and "event".
  void emit(const std::string& event, Json fields = Json::object());
  void set_time(double t, std::uint64_t frame) {
    t_ = t;
    frame_ = frame;
  }
  bool open_file(const std::string& path);
  // False when a line could not be written, now or before (write_error() says why).
  bool close();
  // Why the file is not the whole trace ("cannot write the trace OUT.jsonl: No space left on device"); "" while
  // every line has gone out.
  const std::string& write_error() const { return write_error_; }
  const std::vector<Json>& events() const { return events_; }
  void clear() { events_.clear(); }
  // Tests keep events in memory; a scripted run writes them to a file as they happen.
  bool keep_in_memory = true;
  // A copy of every line also goes here (the debug log on stderr; counters that keep nothing).
  std::function<void(const Json&)> echo;

 private:
  double t_ = 0;
  std::uint64_t frame_ = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::string path_, write_error_;
  void failed_write();
  std::vector<Json> events_;
};

}  // namespace eng
