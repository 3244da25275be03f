/*
 * Converts calendar times to and from text, reads the system clock and moves a time by a number of
 * seconds. LocalTime holds the full year and months from 1, while std::tm counts years from 1900
 * and months from 0, hence the offsets at each crossing.
 */
#include "engine/local_time.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace eng {
namespace {
std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

// Scans left to right and tries the tokens at each position; case matters, as MM is the month and
// mm the minute. For 5 March 2024, "dd.MM.yyyy" gives "05.03.2024".
std::string format_time(const LocalTime& t, const std::string& p) {
  std::string out;
  for (std::size_t i = 0; i < p.size();) {
    auto at = [&](const char* token) { return p.compare(i, std::char_traits<char>::length(token), token) == 0; };
    if (at("yyyy")) {
      char b[8];
      std::snprintf(b, sizeof b, "%04d", t.year);
      out += b;
      i += 4;
    } else if (at("MM")) {
      out += two(t.month), i += 2;
    } else if (at("dd")) {
      out += two(t.day), i += 2;
    } else if (at("HH")) {
      out += two(t.hour), i += 2;
    } else if (at("hh")) {
      // Hours 0 and 12 both show as 12, and 13 as 1.
      const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      out += two(h12), i += 2;
    } else if (at("mm")) {
      out += two(t.minute), i += 2;
    } else if (at("ss")) {
      out += two(t.second), i += 2;
    } else {
      out += p[i++];
    }
  }
  return out;
}

std::optional<LocalTime> parse_time(const std::string& text) {
  LocalTime t;
  // Filled only if something follows the seconds; sscanf then returns 7, not 6, and the text is
  // refused.
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                  &tail) != 6)
    return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 60)
    return std::nullopt;
  return t;
}

LocalTime system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime add_seconds(const LocalTime& start, double seconds) {
  // Calendar arithmetic in UTC terms so that the fixed clock never meets a daylight-saving jump.
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  std::time_t base = timegm(&tm);
  // Rounds down, so 1.9 adds one second and -0.5 takes one away.
  base += static_cast<std::time_t>(std::floor(seconds));
  std::tm out{};
  gmtime_r(&base, &out);
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

}  // namespace eng
