// The cartridge clock's calendar: a date and time as a count of seconds
// since 2000-01-01 00:00:00, which is how the clock keeps its time and how a
// host hands its own local time over. The chip counts years 00 to 99 (2000
// to 2099) with every fourth year a leap year, the Gregorian rule over that
// century; host dates outside it are counted the Gregorian way.
#pragma once
#include <cstdint>

inline constexpr int64_t SECONDS_PER_DAY = 86400;
inline constexpr int CLOCK_FIRST_YEAR = 2000;
inline constexpr int CLOCK_YEARS = 100;
// 2000-01-01 to 2100-01-01: 25 leap years, 2000 one of them.
inline constexpr int64_t CLOCK_CENTURY_DAYS = 365 * CLOCK_YEARS + 25;
inline constexpr int64_t CLOCK_CENTURY_SECONDS = CLOCK_CENTURY_DAYS * SECONDS_PER_DAY;
// 2000-01-01 was a Saturday: weekday 6 counting Sunday as 0.
inline constexpr int CLOCK_FIRST_WEEKDAY = 6;

struct ClockDate {
  int year = CLOCK_FIRST_YEAR;  // full year
  int month = 1;                // 1-12
  int day = 1;                  // 1-31
  int hour = 0;                 // 0-23
  int minute = 0;
  int second = 0;
};

constexpr bool clock_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int clock_days_in_month(int year, int month) {
  constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && clock_leap_year(year) ? 29 : DAYS[month - 1];
}

// Days from 2000-01-01 to the date (negative before it); month and day in range.
constexpr int64_t clock_days_from_date(int year, int month, int day) {
  // Counted from 1 March, so that the leap day is the last day of a year.
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  constexpr int64_t DAYS_TO_2000 = 730425;  // 0000-03-01 to 2000-01-01
  return era * 146097 + dayOfEra - DAYS_TO_2000;
}

constexpr int64_t clock_seconds_from_date(const ClockDate& d) {
  return clock_days_from_date(d.year, d.month, d.day) * SECONDS_PER_DAY + d.hour * 3600 + d.minute * 60 +
         d.second;
}

// The date of a count within the clock's century (0 to CLOCK_CENTURY_SECONDS - 1).
constexpr ClockDate clock_date_from_seconds(int64_t seconds) {
  ClockDate d;
  int64_t days = seconds / SECONDS_PER_DAY;
  const int64_t rest = seconds % SECONDS_PER_DAY;
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  while (days >= (clock_leap_year(d.year) ? 366 : 365)) days -= clock_leap_year(d.year++) ? 366 : 365;
  while (days >= clock_days_in_month(d.year, d.month)) days -= clock_days_in_month(d.year, d.month++);
  d.day = static_cast<int>(days) + 1;
  return d;
}

// A count brought into the clock's century, as the chip wraps from year 99
// to year 00.
constexpr int64_t clock_in_century(int64_t seconds) {
  const int64_t r = seconds % CLOCK_CENTURY_SECONDS;
  return r < 0 ? r + CLOCK_CENTURY_SECONDS : r;
}

static_assert(clock_days_from_date(2000, 1, 1) == 0);
static_assert(clock_days_from_date(2100, 1, 1) == CLOCK_CENTURY_DAYS);
static_assert(clock_days_from_date(1999, 12, 31) == -1);
static_assert(clock_date_from_seconds(clock_seconds_from_date({2024, 2, 29, 23, 59, 58})).day == 29);
static_assert(clock_date_from_seconds(CLOCK_CENTURY_SECONDS - 1).year == 2099);
