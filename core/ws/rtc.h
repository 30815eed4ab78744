// The cartridge clock: a Seiko S-3511A behind the Bandai 2003 mapper's
// serial interface (ports 0xCA and 0xCB), fitted when the footer's mapper
// byte says so. It keeps its time with the emulated time (12000 lines a
// second), from a start the host gives at power-on, so that a run, a replay
// or a test with the same start sees the same clock.
#pragma once
#include <cstddef>
#include <cstdint>

struct Machine;

// The lines of one second of the console's 3.072 MHz clock (256 cycles each).
inline constexpr int64_t RTC_LINES_PER_SECOND = 12000;
// Bytes of the longest command (date and time).
inline constexpr int RTC_MAX_BYTES = 7;

// What the clock holds, all of it kept in a state.
struct RtcClock {
  // The chip's date and time: seconds since 2000-01-01 00:00:00, within its
  // century.
  int64_t seconds;
  // The host's time as given at power-on, advanced with the emulated time
  // and within the same century: what the chip would show had the program
  // never set it.
  int64_t hostSeconds;
  int64_t lineInSecond;  // lines of the current second already run
  uint8_t weekdayShift;  // the weekday register minus the date's weekday, mod 7
  uint8_t status;        // RTC_STATUS_* bits
  uint8_t alarm[2];      // hour and minute, as written
  // The mapper's transfer: the last value written to RTC_CMD, whether it
  // still has bytes to move, how many it has moved, and the bytes.
  uint8_t command;
  uint8_t active;
  uint8_t position;
  uint8_t data;          // RTC_DATA: the next byte to send, or the last received
  uint8_t bytes[RTC_MAX_BYTES];
  uint8_t pulseReleased;  // the minute's interrupt pulse was ended by a status read
};

// Power-on: the chip fitted or not (the footer's mapper byte), and the
// host's local time as seconds since 2000-01-01 00:00:00. The clock shows
// that time in 24-hour mode until a saved record (below) says otherwise.
void ws_rtc_powerOn(Machine& m, bool fitted, int64_t hostTime);
bool ws_rtc_fitted(const Machine& m);
// The console's reset: a transfer in progress is abandoned; the chip, on the
// cartridge's battery, keeps its time.
void ws_rtc_reset(Machine& m);
// One line of emulated time.
void ws_rtc_line(Machine& m);
// The chip's interrupt output (cartridge cause, a level), from its
// interrupt mode, the time and the alarm.
bool ws_rtc_interruptAsserted(const Machine& m);

uint8_t ws_rtc_readPort(Machine& m, uint8_t port);
void ws_rtc_writePort(Machine& m, uint8_t port, uint8_t value);

// The record that keeps the clock between runs: what a program set, as an
// offset from the host's time, with the status and alarm. Layout (16 bytes,
// little-endian): "KRTC", the clock minus the host time in seconds (i64),
// status, alarm hour, alarm minute, weekday shift.
inline constexpr size_t RTC_RECORD_SIZE = 16;
void ws_rtc_saveRecord(const Machine& m, uint8_t out[RTC_RECORD_SIZE]);
// Sets the clock to the host time plus the record's offset; false (nothing
// changed) when the bytes are not a record.
bool ws_rtc_loadRecord(Machine& m, const uint8_t in[RTC_RECORD_SIZE]);
// After a state was loaded into the machine's clock: its fields held to their ranges.
void ws_rtc_stateLoaded(Machine& m);
