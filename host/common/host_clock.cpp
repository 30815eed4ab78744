/*
 * Turns the host's local time, or a date and time given as text, into ClockDate fields, which
 * clock_seconds_from_date makes into a count of seconds. Text passes a check of its shape, then
 * one of its calendar ranges, and *out is written only after both.
 */
#include "host/common/host_clock.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/ws/clock_calendar.h"

namespace {
constexpr int TM_FIRST_YEAR = 1900;
constexpr int FIRST_YEAR = 1900;
constexpr int LAST_YEAR = 2999;
}  // namespace

int64_t host_local_clock_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  if (!localtime_r(&now, &local)) return 0;
  ClockDate d;
  d.year = local.tm_year + TM_FIRST_YEAR;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  d.hour = local.tm_hour;
  d.minute = local.tm_min;
  // A leap second is shown as the minute's last.
  d.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return clock_seconds_from_date(d);
}

bool parse_clock_time(const char* text, int64_t* out) {
  // Fixed widths, every digit checked: "2024-02-29 23:59:50".
  constexpr char PATTERN[] = "dddd-dd-dd dd:dd:dd";
  if (std::strlen(text) != sizeof PATTERN - 1) return false;
  for (size_t i = 0; PATTERN[i]; ++i) {
    const char c = text[i];
    const bool ok = PATTERN[i] == 'd'   ? (c >= '0' && c <= '9')
                    : PATTERN[i] == ' ' ? (c == ' ' || c == 'T')
                                        : c == PATTERN[i];
    if (!ok) return false;
  }
  ClockDate d;
  // The pattern check leaves only digits in the fields, so no value is negative; %*c skips the
  // space or 'T'.
  std::sscanf(text, "%4d-%2d-%2d%*c%2d:%2d:%2d", &d.year, &d.month, &d.day, &d.hour, &d.minute, &d.second);
  // The month is tested before clock_days_in_month is asked about it.
  if (d.year < FIRST_YEAR || d.year > LAST_YEAR || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > clock_days_in_month(d.year, d.month) || d.hour > 23 || d.minute > 59 || d.second > 59)
    return false;
  *out = clock_seconds_from_date(d);
  return true;
}
