// The cartridge clock chip and the mapper's serial interface to it.
//
// A write to RTC_CMD starts a command; the mapper knows how many bytes each
// one moves. For a command that sends, the first byte must already be in
// RTC_DATA and each further one is written there; for one that reads, each
// byte is read from RTC_DATA in turn. The mapper moves a byte as soon as it
// is there, so the ready bit is always set; the active bit stays set until
// the command's last byte has moved. Any other value written to RTC_CMD
// ends the transfer at once and reads back as written.
#include "core/ws/rtc.h"

#include <cstring>

#include "core/ws/clock_calendar.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"

namespace {

// Bytes each command moves, from RTC_CMD_FIRST on: reset (two codes),
// status, date and time, time, alarm, and a pair the mapper accepts that
// does nothing here.
constexpr uint8_t COMMAND_BYTES[RTC_CMD_LAST - RTC_CMD_FIRST + 1] = {0, 0, 1, 1, 7, 7, 3, 3, 2, 2, 0, 0};
constexpr uint8_t READ_COMMAND = 1;  // odd commands read the chip, even ones write it

// The date-and-time bytes: year, month, day, weekday, then the time bytes.
constexpr int DATE_BYTES = 4;
constexpr int WEEKDAYS = 7;
constexpr int HOURS_HALF_DAY = 12;
constexpr int CENTURY_WEEKDAY_STEP = CLOCK_CENTURY_DAYS % WEEKDAYS;
constexpr uint8_t BCD_DIGIT = 0x0F;
constexpr uint8_t HOUR_DIGITS = 0x3F;

// The interrupt output's modes (status bits A, M, F) and the per-minute
// pulse's length: the first 10 ms of the minute.
constexpr uint8_t INT_MODE = RTC_STATUS_INT_A | RTC_STATUS_INT_M | RTC_STATUS_INT_F;
constexpr uint8_t INT_MODE_ALARM = RTC_STATUS_INT_A;
constexpr int64_t PULSE_LINES = RTC_LINES_PER_SECOND / 100;
constexpr int STEADY_SECONDS = 30;

constexpr char RECORD_MAGIC[4] = {'K', 'R', 'T', 'C'};

uint8_t toBcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }
int fromBcd(uint8_t value) { return (value >> 4) * 10 + (value & BCD_DIGIT); }

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

bool twentyFourHours(const RtcClock& c) { return c.status & RTC_STATUS_24_HOUR; }

ClockDate now(const RtcClock& c) { return clock_date_from_seconds(c.seconds); }

int weekdayOf(int64_t seconds) {
  return static_cast<int>((seconds / SECONDS_PER_DAY + CLOCK_FIRST_WEEKDAY) % WEEKDAYS);
}

uint8_t hourByte(const RtcClock& c, int hour) {
  if (twentyFourHours(c)) return toBcd(hour);
  return static_cast<uint8_t>(toBcd(hour % HOURS_HALF_DAY) | (hour >= HOURS_HALF_DAY ? RTC_HOUR_PM : 0));
}

// An hour byte as a program writes it; values out of range are clamped,
// as the chip's answer to them is not known.
int hourFromByte(const RtcClock& c, uint8_t b) {
  if (twentyFourHours(c)) return clamp(fromBcd(b & HOUR_DIGITS), 0, 23);
  const int h = clamp(fromBcd(b & HOUR_DIGITS), 0, HOURS_HALF_DAY - 1);
  return (b & RTC_HOUR_PM) ? h + HOURS_HALF_DAY : h;
}

void timeBytes(const RtcClock& c, const ClockDate& d, uint8_t* out) {
  out[0] = hourByte(c, d.hour);
  out[1] = toBcd(d.minute);
  out[2] = toBcd(d.second);
}

void dateTimeBytes(const RtcClock& c, uint8_t* out) {
  const ClockDate d = now(c);
  out[0] = toBcd(d.year - CLOCK_FIRST_YEAR);
  out[1] = toBcd(d.month);
  out[2] = toBcd(d.day);
  out[3] = static_cast<uint8_t>((weekdayOf(c.seconds) + c.weekdayShift) % WEEKDAYS);
  timeBytes(c, d, out + DATE_BYTES);
}

void setTime(RtcClock& c, ClockDate d, const uint8_t* in) {
  d.hour = hourFromByte(c, in[0]);
  d.minute = clamp(fromBcd(in[1]), 0, 59);
  d.second = clamp(fromBcd(in[2]), 0, 59);
  c.seconds = clock_seconds_from_date(d);
  // A write starts the second afresh.
  c.lineInSecond = 0;
}

void setDateTime(RtcClock& c, const uint8_t* in) {
  ClockDate d;
  d.year = CLOCK_FIRST_YEAR + clamp(fromBcd(in[0]), 0, CLOCK_YEARS - 1);
  d.month = clamp(fromBcd(in[1]), 1, 12);
  d.day = clamp(fromBcd(in[2]), 1, clock_days_in_month(d.year, d.month));
  setTime(c, d, in + DATE_BYTES);
  const int weekday = (in[3] & BCD_DIGIT) % WEEKDAYS;
  c.weekdayShift = static_cast<uint8_t>((weekday - weekdayOf(c.seconds) + WEEKDAYS) % WEEKDAYS);
}

// The chip's reset: 2000-01-01 00:00:00, weekday 0, 12-hour mode, no
// interrupt, alarm 0.
void resetChip(RtcClock& c) {
  c.seconds = 0;
  c.lineInSecond = 0;
  c.weekdayShift = static_cast<uint8_t>((WEEKDAYS - CLOCK_FIRST_WEEKDAY) % WEEKDAYS);
  c.status = 0;
  c.alarm[0] = c.alarm[1] = 0;
}

uint8_t readStatus(RtcClock& c) {
  const uint8_t status = c.status;
  c.status &= static_cast<uint8_t>(~RTC_STATUS_POWER_LOST);
  c.pulseReleased = 1;
  return status;
}

// A command that reads: the chip's bytes, ready to be taken one by one.
void fetch(RtcClock& c, uint8_t command) {
  switch (command) {
    case RTC_CMD_READ_STATUS:
      c.bytes[0] = readStatus(c);
      break;
    case RTC_CMD_READ_DATE_TIME:
      dateTimeBytes(c, c.bytes);
      break;
    case RTC_CMD_READ_TIME:
      timeBytes(c, now(c), c.bytes);
      break;
    case RTC_CMD_READ_ALARM:
      c.bytes[0] = c.alarm[0];
      c.bytes[1] = c.alarm[1];
      break;
    default:
      break;
  }
}

// A command that sends, once all its bytes are in.
void apply(RtcClock& c, uint8_t command) {
  switch (command) {
    case RTC_CMD_RESET:
    case RTC_CMD_RESET_TOO:
      resetChip(c);
      break;
    case RTC_CMD_WRITE_STATUS:
      c.status = static_cast<uint8_t>((c.status & RTC_STATUS_POWER_LOST) | (c.bytes[0] & RTC_STATUS_WRITABLE));
      break;
    case RTC_CMD_WRITE_DATE_TIME:
      setDateTime(c, c.bytes);
      break;
    case RTC_CMD_WRITE_TIME:
      setTime(c, now(c), c.bytes);
      break;
    case RTC_CMD_WRITE_ALARM:
      c.alarm[0] = c.bytes[0];
      c.alarm[1] = c.bytes[1];
      break;
    default:
      break;
  }
}

bool validCommand(uint8_t value) { return value >= RTC_CMD_FIRST && value <= RTC_CMD_LAST; }
uint8_t byteCount(const RtcClock& c) { return COMMAND_BYTES[c.command - RTC_CMD_FIRST]; }
bool reads(const RtcClock& c) { return c.command & READ_COMMAND; }

// A byte of a command that sends; the last one carries the command out.
void takeSentByte(RtcClock& c, uint8_t value) {
  c.bytes[c.position++] = value;
  if (c.position == byteCount(c)) {
    apply(c, c.command);
    c.active = 0;
  }
}

void startCommand(RtcClock& c, uint8_t value) {
  c.command = value;
  c.position = 0;
  c.active = 0;
  if (!validCommand(value)) return;
  if (byteCount(c) == 0) {
    apply(c, value);
    return;
  }
  c.active = 1;
  if (reads(c)) {
    fetch(c, value);
    c.data = c.bytes[0];
    return;
  }
  // The first byte to send is the one already waiting in RTC_DATA.
  takeSentByte(c, c.data);
}

void put_i64(uint8_t* p, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int64_t get_i64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(p[i]) << (8 * i);
  return static_cast<int64_t>(u);
}

}  // namespace

void ws_rtc_powerOn(Machine& m, bool isFitted, int64_t hostTime) {
  RtcClock& c = m.rtcClock;
  m.rtcFitted = isFitted;
  std::memset(&c, 0, sizeof c);
  c.hostSeconds = clock_in_century(hostTime);
  c.seconds = c.hostSeconds;
  c.status = RTC_STATUS_24_HOUR;
}

bool ws_rtc_fitted(const Machine& m) { return m.rtcFitted; }

void ws_rtc_reset(Machine& m) {
  RtcClock& c = m.rtcClock;
  c.active = 0;
  c.position = 0;
}

void ws_rtc_line(Machine& m) {
  RtcClock& c = m.rtcClock;
  if (!m.rtcFitted || ++c.lineInSecond < RTC_LINES_PER_SECOND) return;
  c.lineInSecond = 0;
  c.seconds = clock_in_century(c.seconds + 1);
  // The weekday counts on by one at every midnight, also from year 99 into
  // year 00, whose dates fall on other weekdays.
  if (c.seconds == 0) c.weekdayShift = static_cast<uint8_t>((c.weekdayShift + CENTURY_WEEKDAY_STEP) % WEEKDAYS);
  c.hostSeconds = clock_in_century(c.hostSeconds + 1);
  if (c.seconds % 60 == 0) c.pulseReleased = 0;
}

bool ws_rtc_interruptAsserted(const Machine& m) {
  const RtcClock& c = m.rtcClock;
  if (!m.rtcFitted) return false;
  const uint8_t mode = c.status & INT_MODE;
  const int64_t second = c.seconds % 60;
  if (mode & RTC_STATUS_INT_M) {
    // Steady: the first half of every minute; pulse: its first 10 ms, unless
    // a status read ended it.
    if (mode & RTC_STATUS_INT_F) return second < STEADY_SECONDS;
    return second == 0 && c.lineInSecond < PULSE_LINES && !c.pulseReleased;
  }
  if (mode == INT_MODE_ALARM) {
    // Active through the minute the alarm names. In 24-hour mode the hour's
    // top bit plays no part. Asked on every line: the hour and minute come
    // from the second of the day, without working out the date.
    const int64_t secondOfDay = c.seconds % SECONDS_PER_DAY;
    const int hour = static_cast<int>(secondOfDay / 3600);
    const int minute = static_cast<int>(secondOfDay / 60 % 60);
    const uint8_t hourMask = twentyFourHours(c) ? HOUR_DIGITS : 0xFF;
    return (hourByte(c, hour) & hourMask) == (c.alarm[0] & hourMask) && toBcd(minute) == c.alarm[1];
  }
  // The frequency output (F alone) is not emulated.
  return false;
}

uint8_t ws_rtc_readPort(Machine& m, uint8_t p) {
  RtcClock& c = m.rtcClock;
  if (!m.rtcFitted) return RTC_ABSENT_READ;
  if (p == port::RTC_CMD) {
    if (!validCommand(c.command)) return RTC_READY | (c.command & RTC_CMD_AS_WRITTEN);
    return static_cast<uint8_t>(RTC_READY | (c.active ? RTC_ACTIVE : 0) | (c.command & RTC_CMD_NUMBER));
  }
  const uint8_t value = c.data;
  if (c.active && reads(c)) {
    if (++c.position < byteCount(c)) {
      c.data = c.bytes[c.position];
    } else {
      c.active = 0;
    }
  }
  return value;
}

void ws_rtc_writePort(Machine& m, uint8_t p, uint8_t value) {
  RtcClock& c = m.rtcClock;
  if (!m.rtcFitted) return;
  if (p == port::RTC_CMD) {
    startCommand(c, value);
    return;
  }
  c.data = value;
  if (c.active && !reads(c)) takeSentByte(c, value);
}

void ws_rtc_saveRecord(const Machine& m, uint8_t out[RTC_RECORD_SIZE]) {
  const RtcClock& c = m.rtcClock;
  std::memcpy(out, RECORD_MAGIC, sizeof RECORD_MAGIC);
  put_i64(out + 4, clock_in_century(c.seconds - c.hostSeconds));
  out[12] = c.status;
  out[13] = c.alarm[0];
  out[14] = c.alarm[1];
  out[15] = c.weekdayShift;
}

bool ws_rtc_loadRecord(Machine& m, const uint8_t in[RTC_RECORD_SIZE]) {
  RtcClock& c = m.rtcClock;
  if (std::memcmp(in, RECORD_MAGIC, sizeof RECORD_MAGIC) != 0) return false;
  // Any offset is a time of the century; both parts are brought into it
  // first, so that a damaged one cannot overflow the sum.
  c.seconds = clock_in_century(c.hostSeconds + clock_in_century(get_i64(in + 4)));
  c.status = in[12] & (RTC_STATUS_POWER_LOST | RTC_STATUS_WRITABLE);
  c.alarm[0] = in[13];
  c.alarm[1] = in[14];
  c.weekdayShift = static_cast<uint8_t>(in[15] % WEEKDAYS);
  return true;
}

void ws_rtc_stateLoaded(Machine& m) {
  RtcClock& c = m.rtcClock;
  // A state passes its checksum whatever it holds: the counts and the
  // transfer are held to what the chip and the mapper can reach.
  c.seconds = clock_in_century(c.seconds);
  c.hostSeconds = clock_in_century(c.hostSeconds);
  if (c.lineInSecond < 0 || c.lineInSecond >= RTC_LINES_PER_SECOND) c.lineInSecond = 0;
  c.weekdayShift %= WEEKDAYS;
  if (!validCommand(c.command) || c.position >= byteCount(c)) c.active = 0;
  if (!c.active) c.position = 0;
}
