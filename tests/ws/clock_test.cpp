// The cartridge clock: our clock program run by kest with a fixed host time
// (commands, status bits, BCD values, time running on with the frames, the
// alarm's interrupt), what a program set kept between runs beside the save,
// and the clock in states and on cartridges without one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/rtc.h"
#include "core/ws/scanline.h"
#include "machine_fixture.h"
#include "support/cartridge_files.h"
#include "support/process.h"

namespace {

constexpr const char* CLOCK_CART = "machine_clock.wsc";
constexpr size_t DONE = 0x7F;
constexpr uint8_t DONE_MARK = 0xA5;

using Bytes = std::vector<uint8_t>;

// kest on the clock program in dir, with the host time given; START held
// from the first frame when keep is set. Returns the program's SRAM.
Bytes runClockCart(const TempDir& dir, const char* hostTime, bool keep, int frames) {
  std::vector<std::string> args = {rom_path(CLOCK_CART), "--headless", "--frames", std::to_string(frames),
                                   "--clock", hostTime};
  if (keep) {
    const std::string replay = "0 START\n";
    write_file(dir.file("keys.txt"), Bytes(replay.begin(), replay.end()));
    args.push_back("--play-input");
    args.push_back(dir.file("keys.txt"));
  }
  const RunResult r = run_kest(args, dir.path(), 60);
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(cartridge_file(dir.path(), rom_path(CLOCK_CART)));
}

Bytes at(const Bytes& sram, size_t offset, size_t count) {
  if (sram.size() < offset + count) return {};
  return Bytes(sram.begin() + static_cast<long>(offset), sram.begin() + static_cast<long>(offset + count));
}

TEST(CartridgeClock, CommandsAnswerAsTheChipDoes) {
  TempDir dir;
  const Bytes sram = runClockCart(dir, "2024-06-15 08:09:10", false, 600);
  ASSERT_EQ(sram.size(), 8192u);
  ASSERT_EQ(sram[DONE], DONE_MARK);
  struct Case {
    const char* what;
    size_t offset;
    Bytes expected;
  };
  const Case cases[] = {
      // The host's time, a Saturday (weekday 6 counting Sunday as 0), in
      // 24-hour mode, no power failure seen.
      {"power-on date and time", 0x00, {0x24, 0x06, 0x15, 0x06, 0x08, 0x09, 0x10}},
      {"power-on status", 0x08, {0x40}},
      // Ready, nothing under way, the command number in the low bits.
      {"mapper after reset", 0x10, {0x80}},
      {"status after reset", 0x11, {0x00}},
      {"date after reset", 0x12, {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}},
      {"mapper after status write", 0x19, {0x82}},
      {"status read back", 0x1A, {0x40}},
      // Bits 7, 4, 2 and 0 are not the program's.
      {"status after writing 0xFF", 0x1B, {0x6A}},
      {"mapper during a date write", 0x1C, {0x94}},
      {"mapper after a date write", 0x1D, {0x84}},
      {"date written", 0x20, {0x24, 0x02, 0x29, 0x04, 0x23, 0x59, 0x58}},
      // 2.49 s on: past the leap day into March, a Friday.
      {"date 2.5 s later", 0x28, {0x24, 0x03, 0x01, 0x05, 0x00, 0x00, 0x00}},
      {"time alone", 0x2F, {0x00, 0x00, 0x00}},
      // Year 99 runs into year 00; weekday 6 into 0.
      {"century end 1.2 s later", 0x38, {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}},
      // 12-hour mode: hours 0-11 with bit 7 for the afternoon.
      {"12-hour 11 PM read in 24-hour mode", 0x40, {0x23, 0x30, 0x00}},
      {"the same in 12-hour mode", 0x43, {0x91, 0x30, 0x00}},
      {"13:05:07 in 12-hour mode", 0x46, {0x81, 0x05, 0x07}},
      {"alarm read back", 0x50, {0x23, 0x31}},
      {"cartridge cause before the alarm", 0x52, {0x00}},
      {"cartridge cause in the alarm's minute", 0x53, {0x04}},
      {"time at the alarm", 0x54, {0x23, 0x31, 0x00}},
      // A level: acknowledged, it is latched again while the alarm holds.
      {"acknowledged during the alarm", 0x57, {0x04}},
      {"acknowledged with the alarm off", 0x58, {0x00}},
      // No command: read back as written, nothing under way for 0x05.
      {"mapper after 0x1C", 0x5A, {0x9C}},
      {"mapper after 0x05", 0x5B, {0x85}},
  };
  for (const Case& c : cases) EXPECT_EQ(at(sram, c.offset, c.expected.size()), c.expected) << c.what;
}

// What the program set is kept as an offset from the host's time: two days
// and six hours later on the host, the clock is as far on from its setting.
TEST(CartridgeClock, SettingKeptBesideTheSaveAsAnOffsetFromHostTime) {
  TempDir dir;
  const Bytes first = runClockCart(dir, "2020-01-01 00:00:00", true, 5);
  ASSERT_EQ(first.size(), 8192u);
  EXPECT_EQ(at(first, 0x00, 7), (Bytes{0x20, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00}));
  const Bytes record = read_file(cartridge_file(dir.path(), rom_path(CLOCK_CART), ".rtc"));
  ASSERT_EQ(record.size(), RTC_RECORD_SIZE);
  EXPECT_EQ(std::string(record.begin(), record.begin() + 4), "KRTC");

  const Bytes second = runClockCart(dir, "2020-01-03 06:00:00", true, 5);
  ASSERT_EQ(second.size(), 8192u);
  // 2031-07-15 12:34:56 (weekday 2) + 2 days 6 hours.
  EXPECT_EQ(at(second, 0x00, 7), (Bytes{0x31, 0x07, 0x17, 0x04, 0x18, 0x34, 0x56}));
  EXPECT_EQ(second[0x08], 0x40);
}

TEST(CartridgeClock, BadHostTimeIsRefused) {
  for (const char* bad : {"2024-02-30 00:00:00", "2024-1-01 00:00:00", "2024-01-01 24:00:00", "now"}) {
    const RunResult r = run_kest({rom_path(CLOCK_CART), "--headless", "--frames", "1", "--clock", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--clock"), std::string::npos) << r.err;
  }
}

class Clock : public MachineTest {
 protected:
  void send(uint8_t command, const Bytes& bytes) {
    cpu_writeport(machine(), port::RTC_DATA, bytes.empty() ? 0 : bytes[0]);
    cpu_writeport(machine(), port::RTC_CMD, command);
    for (size_t i = 1; i < bytes.size(); ++i) cpu_writeport(machine(), port::RTC_DATA, bytes[i]);
  }
  Bytes read(uint8_t command, int count) {
    cpu_writeport(machine(), port::RTC_CMD, command);
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(cpu_readport(machine(), port::RTC_DATA));
    return out;
  }
};

// Cartridges of the 2001 mapper have no chip: the pulled-up lines read 0xFF.
TEST_F(Clock, NoChipReadsAllOnes) {
  boot({.mapper = 0x00});
  send(RTC_CMD_WRITE_DATE_TIME, {0x24, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00});
  EXPECT_EQ(cpu_readport(machine(), port::RTC_CMD), 0xFF);
  EXPECT_EQ(read(RTC_CMD_READ_DATE_TIME, 7), Bytes(7, 0xFF));
}

// A state holds the clock: loaded, it shows the time it was saved with, and
// the console's reset leaves the time alone.
TEST_F(Clock, StateAndResetKeepTheTime) {
  boot({.mapper = 0x01});
  const Bytes set = {0x27, 0x11, 0x30, 0x02, 0x21, 0x45, 0x00};
  send(RTC_CMD_WRITE_DATE_TIME, set);
  std::vector<uint8_t> state(machine_state_size(machine()));
  machine_state_capture(machine(), state.data());
  send(RTC_CMD_RESET, {});
  machine_state_restore(machine(), state.data());
  EXPECT_EQ(read(RTC_CMD_READ_DATE_TIME, 7), set);
  SWAN_Reset(machine());
  for (int frame = 0; frame < 76; ++frame) ws_runFrame(machine(), 0);  // 1.007 s
  EXPECT_EQ(read(RTC_CMD_READ_DATE_TIME, 7), (Bytes{0x27, 0x11, 0x30, 0x02, 0x21, 0x45, 0x01}));
}

// The interrupt output in its per-minute modes, line by line across a
// minute's start: steady (M and F) holds through seconds 0-29, the pulse (M
// alone) lasts the minute's first 10 ms (120 lines) unless a status read
// ends it.
TEST_F(Clock, PerMinuteInterruptModes) {
  boot({.mapper = 0x01});
  struct Case {
    const char* what;
    uint8_t status;
    bool readStatus;
    bool atSecond0, atLine119, atLine120, atSecond29, atSecond30;
  };
  const Case cases[] = {
      {"steady", RTC_STATUS_24_HOUR | RTC_STATUS_INT_M | RTC_STATUS_INT_F, false, true, true, true, true, false},
      {"pulse", RTC_STATUS_24_HOUR | RTC_STATUS_INT_M, false, true, true, false, false, false},
      {"pulse read away", RTC_STATUS_24_HOUR | RTC_STATUS_INT_M, true, false, false, false, false, false},
      {"none", RTC_STATUS_24_HOUR, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    send(RTC_CMD_WRITE_STATUS, {c.status});
    send(RTC_CMD_WRITE_TIME, {0x10, 0x00, 0x59});
    for (int64_t line = 0; line < RTC_LINES_PER_SECOND; ++line) ws_rtc_line(machine());
    if (c.readStatus) read(RTC_CMD_READ_STATUS, 1);
    EXPECT_EQ(ws_rtc_interruptAsserted(machine()), c.atSecond0);
    for (int line = 0; line < 119; ++line) ws_rtc_line(machine());
    EXPECT_EQ(ws_rtc_interruptAsserted(machine()), c.atLine119);
    ws_rtc_line(machine());
    EXPECT_EQ(ws_rtc_interruptAsserted(machine()), c.atLine120);
    for (int64_t line = 120; line < 29 * RTC_LINES_PER_SECOND; ++line) ws_rtc_line(machine());
    EXPECT_EQ(ws_rtc_interruptAsserted(machine()), c.atSecond29);
    for (int64_t line = 0; line < RTC_LINES_PER_SECOND; ++line) ws_rtc_line(machine());
    EXPECT_EQ(ws_rtc_interruptAsserted(machine()), c.atSecond30);
    EXPECT_EQ(read(RTC_CMD_READ_TIME, 3), (Bytes{0x10, 0x01, 0x30}));
  }
}

}  // namespace
