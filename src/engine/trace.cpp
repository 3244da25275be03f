#include "engine/trace.hpp"

#include <cmath>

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
    std::fwrite(text.data(), 1, text.size(), file_.get());
  }
  if (echo) echo(line);
  if (keep_in_memory) events_.push_back(std::move(line));
}

bool Trace::open_file(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "w"));
  return file_ != nullptr;
}

void Trace::close() {
  file_.reset();
}

}  // namespace eng
