#include "engine/trace.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace eng {

void Trace::emit(const std::string& event, Json fields) {
  Json line = Json::object();
  line["t"] = std::round(t_ * 1000.0) / 1000.0;
  line["frame"] = frame_;
  line["event"] = event;
  for (auto& [k, v] : fields.items()) line[k] = v;
  if (file_.is_open()) {
    file_ << line.dump() << '\n';
    check_file();
  }
  if (echo) echo(line);
  if (keep_in_memory) events_.push_back(std::move(line));
}

bool Trace::open_file(const std::string& path) {
  path_ = path;
  write_error_.clear();
  file_.open(path, std::ios::out | std::ios::trunc);
  return file_.is_open();
}

bool Trace::close() {
  if (file_.is_open()) {
    file_.close();
    check_file();
  }
  return write_error_.empty();
}

// The stream fails as its buffer goes out, so errno is still the write's.
void Trace::check_file() {
  if (file_.fail() && write_error_.empty())
    write_error_ = "cannot write the trace " + path_ + ": " + (errno ? std::strerror(errno) : "the write failed");
}

}  // namespace eng
