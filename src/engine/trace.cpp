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
  if (file_) {
    std::string text = line.dump();
    text.push_back('\n');
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), file_.get());
    if (written != text.size() || std::ferror(file_.get())) failed_write();
  }
  if (echo) echo(line);
  if (keep_in_memory) events_.push_back(std::move(line));
}

bool Trace::open_file(const std::string& path) {
  path_ = path;
  write_error_.clear();
  file_.reset(std::fopen(path.c_str(), "w"));
  return file_ != nullptr;
}

bool Trace::close() {
  // What is still buffered goes out here, and may fail too.
  if (file_ && std::fclose(file_.release()) != 0) failed_write();
  return write_error_.empty();
}

// The stream fails as its buffer goes out, so errno is still the write's.
void Trace::failed_write() {
  if (write_error_.empty())
    write_error_ = "cannot write the trace " + path_ + ": " + (errno ? std::strerror(errno) : "the write failed");
}

}  // namespace eng
