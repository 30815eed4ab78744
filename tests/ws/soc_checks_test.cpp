// soc_checks.wsc run by the kest binary: the interrupt controller, the
// timers, the keypad and the width of the registers as a program sees them,
// against the values the console gives (the layout is in soc_checks.asm).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/cartridge_results.h"

namespace {

class SocChecks : public testing::Test {
 protected:
  // A, X1 (up) and Y2 held from the start, B alone from frame 40.
  static void SetUpTestSuite() { results_ = run_for_results("soc_checks.wsc", 100, 60, "0 A+UP+Y2\n40 B\n"); }
  void SetUp() override { ASSERT_TRUE(results_.problem.empty()) << results_.problem; }

  struct Check {
    int offset;
    uint8_t expected;
    const char* what;
  };
  static void expectAll(const std::vector<Check>& checks) {
    for (const Check& c : checks) {
      EXPECT_EQ(results_.sram[c.offset], c.expected) << std::hex << "offset 0x" << c.offset << ": " << c.what;
    }
  }

  static CartridgeResults results_;
};

CartridgeResults SocChecks::results_;

TEST_F(SocChecks, ControllerLatchesEnabledCausesOnly) {
  expectAll({
      {0x00, 0x00, "every cause armed, none enabled, for a frame: nothing latched"},
      {0x01, 0xF1, "all enabled: line timer, blank, blank timer, line match, serial send"},
      {0x02, 0x27, "port 0xB0: base 0x20 with the highest cause, 7"},
      {0x03, 0xF1, "disabling keeps the latched causes"},
      {0x04, 0x00, "acknowledged with nothing enabled"},
      {0x05, 0x20, "port 0xB0 with nothing latched: the base"},
      {0x06, 0x01, "serial send enabled with the port idle: latched at once"},
      {0x07, 0x01, "a level cause comes straight back after its acknowledge"},
      {0x08, 0x01, "the port turned off: stays latched"},
      {0x09, 0x00, "acknowledged once its condition is gone"},
      {0x0A, 0xC0, "a byte being sent: the send buffer is not empty"},
      {0x0B, 0x00, "meanwhile the send cause is not latched again"},
      {0x0C, 0xC4, "sent well within 40 lines"},
  });
}

TEST_F(SocChecks, HandlersComeHighestBitFirstAndAgainUntilAcknowledged) {
  expectAll({
      {0x10, 6, "vertical blank (bit 6) before the line match (bit 4) of the same line"},
      {0x11, 4, "then the line match"},
      {0x12, 2, "two entries"},
      {0x13, 2, "a handler returning without acknowledging is entered again"},
      {0x14, 0x40, "the blank latched, then its enable cleared"},
      {0x15, 1, "still taken once the interrupt flag is set"},
      {0x16, 0x00, "and acknowledged by its handler"},
  });
}

TEST_F(SocChecks, TimersTickAsTheConsoleDoes) {
  expectAll({
      {0x20, 0, "a counter at 0 does not count, even enabled and repeating"},
      {0x21, 0x00, "nor fire"},
      {0x22, 0x80, "at 1 and disabled it fires"},
      {0x23, 0x80, "on every line"},
      {0x24, 1, "and keeps its 1"},
      {0x25, 1, "one-shot from 5: 1 after four lines"},
      {0x26, 0x00, "not yet fired"},
      {0x27, 0x80, "fires at the fifth"},
      {0x28, 0, "then stays at 0"},
      {0x29, 0x00, "without firing again"},
      {0x2A, 3, "repeating from 3: back at 3 after three lines, never 0"},
      {0x2B, 0x18, "300 with 10 lines on, 10 off, 10 on: 280 (low byte)"},
      {0x2C, 0x01, "(high byte)"},
      {0x2D, 1, "vertical-blank timer from 2: 1 after one blank"},
      {0x2E, 0, "0 after the second"},
      {0x2F, 0x20, "which fired it"},
  });
}

TEST_F(SocChecks, KeypadReadsEverySelectedRowLive) {
  expectAll({
      {0x30, 0x77, "three rows: A (buttons bit 2), X1 (bit 0), Y2 (bit 1) together"},
      {0x31, 0x65, "buttons and X pad"},
      {0x32, 0x12, "Y pad alone"},
      {0x33, 0x00, "no row"},
      {0x34, 0x78, "rows kept, keys changed since the write: B is read"},
  });
}

// Per port: the value read after writing 0x00, then after writing 0xFF.
struct Width {
  uint8_t port;
  uint8_t afterZero, mono, colour;
};

constexpr Width WIDTHS[] = {
    {0x00, 0x00, 0x3F, 0x3F},  // display control
    {0x01, 0x00, 0x07, 0xFF},  // background: shade index / palette and colour
    {0x04, 0x00, 0x1F, 0x3F},  // sprite table base
    {0x05, 0x00, 0x7F, 0x7F},  // first sprite
    {0x07, 0x00, 0x77, 0xFF},  // map bases
    {0x15, 0x00, 0x3F, 0x3F},  // LCD icons
    {0x19, 0x00, 0x00, 0x00},  // no register
    {0x1B, 0x00, 0x00, 0x00},
    {0x20, 0x00, 0x77, 0x77},  // mono palette 0, colours 0 and 1
    {0x28, 0x00, 0x70, 0x70},  // palette 4: colour 0 is transparent, not stored
    {0x2F, 0x00, 0x77, 0x77},
    {0x40, 0x00, 0x00, 0xFE},  // general DMA: colour mode only, whole words
    {0x42, 0x00, 0x00, 0x0F},
    {0x43, 0x00, 0x00, 0x00},
    {0x46, 0x00, 0x00, 0xFE},
    {0x48, 0x00, 0x00, 0x40},  // start reads 0 once done; the direction stays
    {0x49, 0x00, 0x00, 0x00},
    {0x53, 0x00, 0x00, 0x00},
    {0x61, 0x00, 0x00, 0x00},
    {0x6C, 0x00, 0x00, 0x00},
    {0xA0, 0x83, 0x8F, 0x8F},  // boot-ROM lock, Color and self-test bits stay
    {0xA1, 0x00, 0x00, 0x00},
    {0xA2, 0x00, 0x0F, 0x0F},  // timer control
    {0xA3, 0x00, 0x0F, 0x0F},
    {0xAC, 0x00, 0x00, 0x00},
    {0xB0, 0x00, 0xF8, 0xF8},  // vector base: bits 0-2 read the pending cause
    {0xB3, 0x00, 0xC4, 0xC4},  // serial: on, 38400 baud, send buffer empty
    {0xB4, 0x00, 0x00, 0x00},  // interrupt status: writes ignored
    {0xB6, 0x00, 0x00, 0x00},  // acknowledge: write-only
    {0xB7, 0x00, 0x10, 0x10},  // NMI on low battery
};

// The order of soc_checks.asm's PORT_LIST (which also holds 0xA8 and 0xB1,
// checked apart).
constexpr uint8_t PORT_LIST[] = {0x00, 0x01, 0x04, 0x05, 0x07, 0x15, 0x19, 0x1B, 0x20, 0x28, 0x2F,
                                 0x40, 0x42, 0x43, 0x46, 0x48, 0x49, 0x53, 0x61, 0x6C, 0xA0, 0xA1,
                                 0xA2, 0xA3, 0xA8, 0xAC, 0xB0, 0xB1, 0xB3, 0xB4, 0xB6, 0xB7};

int listIndex(uint8_t port) {
  for (int i = 0; i < static_cast<int>(sizeof PORT_LIST); ++i) {
    if (PORT_LIST[i] == port) return i;
  }
  return -1;
}

TEST_F(SocChecks, RegistersReadBackTheirBitsInEachMode) {
  std::vector<Check> checks;
  for (const Width& w : WIDTHS) {
    const int i = listIndex(w.port);
    ASSERT_GE(i, 0);
    checks.push_back({0x40 + 2 * i, w.afterZero, "mono, 0x00 written"});
    checks.push_back({0x41 + 2 * i, w.mono, "mono, 0xFF written"});
    checks.push_back({0x80 + 2 * i, w.afterZero, "colour, 0x00 written"});
    checks.push_back({0x81 + 2 * i, w.colour, "colour, 0xFF written"});
  }
  expectAll(checks);
  // The timer counter and the serial data port are not changed by writes.
  for (const uint8_t port : {uint8_t{0xA8}, uint8_t{0xB1}}) {
    const int i = listIndex(port);
    for (const int base : {0x40, 0x80}) {
      EXPECT_EQ(results_.sram[base + 2 * i], results_.sram[base + 2 * i + 1]) << std::hex << int(port);
    }
  }
}

}  // namespace
