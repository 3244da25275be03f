/*
 * Stamps each event with time and frame, then hands the JSON line to the file, the echo callback
 * and the in-memory list.
 */
#include "engine/trace.hpp"

#include <cmath>

namespace eng {

void Trace::emit(const std::string& event, Json fields) {
  Json line = Json::object();
  line["t"] = std::round(t_ * 1000.0) / 1000.0;
  line["frame"] = frame_;
  line["event"] = event;
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (file_.is_open()) file_ << line.dump() << '\n';
  if (echo) echo(line);
  // Moved from last, since the file and echo read the line first.
  if (keep_in_memory) events_.push_back(std::move(line));
}

bool Trace::open_file(const std::string& path) {
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

void Trace::close() {
  if (file_.is_open()) file_.close();
}

}  // namespace eng
