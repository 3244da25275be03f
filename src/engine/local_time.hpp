#pragma once
#include <optional>
#include <string>

namespace eng {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Tokens: yyyy MM dd HH (24-hour) hh (12-hour, 01 to 12) mm ss; everything else is copied.
std::string format_time(const LocalTime& t, const std::string& pattern);
// "2024-03-05 13:07:09"
std::optional<LocalTime> parse_time(const std::string& text);
LocalTime system_local_time();
// The time `seconds` after `start`, on the calendar.
LocalTime add_seconds(const LocalTime& start, double seconds);

}  // namespace eng
