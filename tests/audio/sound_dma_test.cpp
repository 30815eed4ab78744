// The sound DMA: one byte per sample period at its four rates, live source
// and length, the end of a one-shot transfer, repeat, hold, direction, the
// 20-bit source, and its ports in monochrome mode.
#include <gtest/gtest.h>

#include <vector>

#include "core/audio/sound.h"
#include "core/nec/registers.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "sound_fixture.h"

namespace {

constexpr uint32_t DATA = 0x1000;  // in internal RAM

class SoundDmaTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    colour_mode();
    for (int i = 0; i < 256; ++i) machine().ws.ram[DATA + i] = static_cast<uint8_t>(0x40 + i);
  }
  static void start(uint32_t source, uint32_t length, uint8_t control) {
    out(port::SDMA_SRC_L, source & 0xFF);
    out(port::SDMA_SRC_M, (source >> 8) & 0xFF);
    out(port::SDMA_SRC_H, source >> 16);
    out(port::SDMA_LEN_L, length & 0xFF);
    out(port::SDMA_LEN_M, (length >> 8) & 0xFF);
    out(port::SDMA_LEN_H, length >> 16);
    out(port::SDMA_CTRL, control);
  }
  static uint32_t triple(uint8_t low) {
    return cpu_readport(machine(), low) | cpu_readport(machine(), low + 1) << 8 | cpu_readport(machine(), low + 2) << 16;
  }
  static uint32_t source() { return triple(port::SDMA_SRC_L); }
  static uint32_t length() { return triple(port::SDMA_LEN_L); }
  // Runs the DMA's slots of lines first .. last - 1, recording the voice
  // byte after each line.
  static std::vector<int> run_lines(int first, int last) {
    std::vector<int> bytes;
    for (int line = first; line < last; ++line) {
      machine().scanline = line;
      ws_soundDmaLine(machine(), line);
      bytes.push_back(machine().ws.ioPorts[port::SND_CH2_VOL]);
    }
    return bytes;
  }
};

struct RateCase {
  uint8_t rate;
  uint32_t bytesIn12Lines;
};

class SoundDmaRateTest : public SoundDmaTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SoundDmaRateTest, MovesOneBytePerSamplePeriod) {
  const RateCase& k = GetParam();
  start(DATA, 0x1000, SDMA_ENABLE | k.rate);
  run_lines(0, 12);
  // Started at cycle 0; the first byte a period later, the last at or
  // before cycle 12 x 256 - 1.
  EXPECT_EQ(source(), DATA + k.bytesIn12Lines);
  EXPECT_EQ(length(), 0x1000 - k.bytesIn12Lines);
  EXPECT_EQ(machine().ws.ioPorts[port::SND_CH2_VOL], 0x40 + k.bytesIn12Lines - 1);
}

// 4000, 6000, 12000 and 24000 bytes a second: every 768, 512, 256, 128 cycles.
INSTANTIATE_TEST_SUITE_P(Rates, SoundDmaRateTest,
                         ::testing::Values(RateCase{0, 3}, RateCase{1, 5}, RateCase{2, 11},
                                           RateCase{3, 23}));

TEST_F(SoundDmaTest, AOneShotTransferEndsAfterItsLastByte) {
  start(DATA, 4, SDMA_ENABLE | 3);
  const std::vector<int> bytes = run_lines(0, 4);
  EXPECT_EQ(bytes, (std::vector<int>{0x40, 0x42, 0x43, 0x43}));
  // Enable cleared, the other bits kept; source past the block, length 0.
  EXPECT_EQ(cpu_readport(machine(), port::SDMA_CTRL), 0x03);
  EXPECT_EQ(source(), DATA + 4);
  EXPECT_EQ(length(), 0u);
}

TEST_F(SoundDmaTest, ARepeatingTransferStartsAgainFromWhatWasWritten) {
  // At 12 kHz byte k comes at cycle 256 (k + 1), in line k + 1.
  start(DATA, 3, SDMA_ENABLE | SDMA_REPEAT | 2);
  const std::vector<int> bytes = run_lines(0, 8);
  EXPECT_EQ(bytes, (std::vector<int>{0, 0x40, 0x41, 0x42, 0x40, 0x41, 0x42, 0x40}));
  EXPECT_NE(cpu_readport(machine(), port::SDMA_CTRL) & SDMA_ENABLE, 0);
  EXPECT_EQ(source(), DATA + 1);
  EXPECT_EQ(length(), 2u);
}

TEST_F(SoundDmaTest, HoldDeliversZeroAndFreezesTheCounters) {
  start(DATA, 16, SDMA_ENABLE | 2);
  EXPECT_EQ(run_lines(0, 3), (std::vector<int>{0, 0x40, 0x41}));
  out(port::SDMA_CTRL, SDMA_ENABLE | SDMA_HOLD | 2, 3);
  EXPECT_EQ(run_lines(3, 6), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(source(), DATA + 2);
  EXPECT_EQ(length(), 14u);
  out(port::SDMA_CTRL, SDMA_ENABLE | 2, 6);
  EXPECT_EQ(run_lines(6, 8), (std::vector<int>{0x42, 0x43}));
}

TEST_F(SoundDmaTest, EachByteFetchedTakesSevenCyclesFromTheProcessor) {
  start(DATA, 16, SDMA_ENABLE | 3);
  const int32_t before = machine().cpu.ICount;
  run_lines(0, 2);  // bytes at cycles 128, 256 and 384
  EXPECT_EQ(before - machine().cpu.ICount, 3 * 7);
  // Held, the slots deliver 0 and fetch nothing.
  out(port::SDMA_CTRL, SDMA_ENABLE | SDMA_HOLD | 3, 2);
  const int32_t held = machine().cpu.ICount;
  run_lines(2, 4);
  EXPECT_EQ(machine().cpu.ICount, held);
  machine().cpu.ICount = before;
}

TEST_F(SoundDmaTest, TheSourceCountsDownWhenAskedAndWrapsAtTwentyBits) {
  start(DATA + 2, 3, SDMA_ENABLE | SDMA_DECREMENT | 2);
  EXPECT_EQ(run_lines(0, 4), (std::vector<int>{0, 0x42, 0x41, 0x40}));
  frame();
  // The top bank shows internal RAM here, so that the last byte of the
  // address space can be read.
  uint8_t* const top = machine().romMap[15];
  machine().romMap[15] = machine().ws.ram;
  start(0xFFFFF, 3, SDMA_ENABLE | 2);
  run_lines(0, 3);
  machine().romMap[15] = top;
  EXPECT_EQ(source(), 0x00001u);
  EXPECT_EQ(length(), 1u);
}

TEST_F(SoundDmaTest, EachByteIsHeardFromItsOwnCycle) {
  out(port::SND_CTRL, SND_CH2_VOICE);
  out(port::SND_VOICE_CTRL, 0x0F);
  start(DATA, 0x100, SDMA_ENABLE | 3);
  // Two bytes a line: byte k at cycle 128 (k + 1).
  for (int line = 0; line < WS_LINES_PER_FRAME; ++line) run_lines(line, line + 1);
  const std::vector<StereoSum> played = sums();
  // Byte k is heard from the first sample at or after its cycle (sample i
  // lies at cycle i x 10240 / 147); the 256th ends it.
  for (size_t i = 0; i < played.size(); ++i) {
    int delivered = 0;
    while (delivered < 0x100 && 128 * (delivered + 1) * 147 <= 10240 * static_cast<int>(i)) ++delivered;
    const int expected = delivered == 0 ? 0 : static_cast<uint8_t>(0x40 + delivered - 1);
    ASSERT_EQ(played[i][0], expected) << "sample " << i;
  }
}

struct MaskCase {
  uint8_t port;
  uint8_t written;
  uint8_t colour;  // read back in colour mode
};

class SoundDmaMaskTest : public SoundDmaTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(SoundDmaMaskTest, PortsKeepTheirBitsInColourModeOnly) {
  const MaskCase& k = GetParam();
  out(k.port, k.written);
  EXPECT_EQ(cpu_readport(machine(), k.port), k.colour);
  mono_mode();
  EXPECT_EQ(cpu_readport(machine(), k.port), 0) << "monochrome mode reads 0";
  out(k.port, 0x5A);
  colour_mode();
  EXPECT_EQ(cpu_readport(machine(), k.port), k.colour) << "monochrome mode ignores writes";
}

// WSHWTest's masks; 0x52 written 0xFF with a length of 0 ends at once.
INSTANTIATE_TEST_SUITE_P(Ports, SoundDmaMaskTest,
                         ::testing::Values(MaskCase{0x4A, 0xFF, 0xFF}, MaskCase{0x4B, 0xFF, 0xFF},
                                           MaskCase{0x4C, 0xFF, 0x0F}, MaskCase{0x4D, 0xFF, 0x00},
                                           MaskCase{0x4E, 0xFF, 0xFF}, MaskCase{0x4F, 0xFF, 0xFF},
                                           MaskCase{0x50, 0xFF, 0x0F}, MaskCase{0x51, 0xFF, 0x00},
                                           MaskCase{0x52, 0xFF, 0x5F}, MaskCase{0x53, 0xFF, 0x00}));

}  // namespace
