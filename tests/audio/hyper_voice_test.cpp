// Hyper Voice: bytes from the sound DMA become output samples in the format
// and on the sides its control word names, shifted by its volume, readable
// at 0x64-0x67, and heard in the mix while it is enabled.
#include <gtest/gtest.h>

#include <vector>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "sound_fixture.h"

namespace {

constexpr uint32_t DATA = 0x1000;

class HyperVoiceTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    colour_mode();
  }
  // Control word: shift, format, enable in the low byte, target in the high.
  static void control(uint8_t shift, uint8_t format, uint8_t target, bool enable = true) {
    out(port::HYPER_CTRL_LO, static_cast<uint8_t>(shift | format << HYPER_FORMAT_SHIFT |
                                                  (enable ? HYPER_ENABLE : 0)));
    out(port::HYPER_CTRL_HI, static_cast<uint8_t>(target << HYPER_TARGET_SHIFT));
  }
  // The given bytes fed by the sound DMA at 24 kHz, starting in line 0.
  static void feed(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) machine().ws.ram[DATA + i] = bytes[i];
    out(port::SDMA_SRC_L, DATA & 0xFF);
    out(port::SDMA_SRC_M, DATA >> 8);
    out(port::SDMA_SRC_H, 0);
    out(port::SDMA_LEN_L, static_cast<uint8_t>(bytes.size()));
    out(port::SDMA_LEN_M, 0);
    out(port::SDMA_LEN_H, 0);
    out(port::SDMA_CTRL, SDMA_ENABLE | SDMA_TO_HYPER_VOICE | 3);
    for (int line = 0; line * 2 < static_cast<int>(bytes.size()) + 1; ++line) {
      machine().scanline = line;
      ws_soundDmaLine(machine(), line);
    }
  }
  static int16_t read_side(uint8_t low) {
    return static_cast<int16_t>(cpu_readport(machine(), low) | cpu_readport(machine(), low + 1) << 8);
  }
  static int16_t left() { return read_side(port::HYPER_OUT_L_LO); }
  static int16_t right() { return read_side(port::HYPER_OUT_R_LO); }
};

struct FormatCase {
  uint8_t format;
  uint8_t shift;
  uint8_t byte;
  int16_t sample;
};

class HyperFormatTest : public HyperVoiceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(HyperFormatTest, EachFormatGivesItsSixteenBitSample) {
  const FormatCase& k = GetParam();
  control(k.shift, k.format, 3);  // mono: both sides
  feed({k.byte});
  EXPECT_EQ(left(), k.sample);
  EXPECT_EQ(right(), k.sample);
}

// Unsigned, unsigned negated (the byte's bits inverted) and signed bytes;
// the shift halves per step.
INSTANTIATE_TEST_SUITE_P(
    Formats, HyperFormatTest,
    ::testing::Values(FormatCase{0, 0, 0xFF, 0x7F00}, FormatCase{0, 0, 0x00, -0x8000},
                      FormatCase{0, 0, 0x80, 0}, FormatCase{1, 0, 0xFF, -0x8000},
                      FormatCase{1, 0, 0x00, 0x7F00}, FormatCase{2, 0, 0x7F, 0x7F00},
                      FormatCase{2, 0, 0x80, -0x8000}, FormatCase{2, 1, 0x80, -0x4000},
                      FormatCase{2, 3, 0x40, 0x0800}, FormatCase{3, 0, 0x40, 0}));

TEST_F(HyperVoiceTest, TargetsChooseTheSides) {
  control(0, 2, 1);  // left only
  feed({0x10});
  EXPECT_EQ(left(), 0x1000);
  EXPECT_EQ(right(), 0);
  control(0, 2, 2);  // right only
  feed({0x20});
  EXPECT_EQ(left(), 0x1000);
  EXPECT_EQ(right(), 0x2000);
  // Stereo: the bytes alternate, left first after a reset.
  out(port::HYPER_CTRL_HI, HYPER_RESET);
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(cpu_readport(machine(), port::HYPER_CTRL_HI), 0) << "the reset bit reads 0";
  control(0, 2, 0);
  feed({0x01, 0x02, 0x03});
  EXPECT_EQ(left(), 0x0300);
  EXPECT_EQ(right(), 0x0200);
}

TEST_F(HyperVoiceTest, SamplesReachTheMixWhileEnabled) {
  control(0, 2, 3);
  feed({0x40});  // at cycle 128: from sample 2 on (sample 1 lies at cycle 69.7)
  const std::vector<StereoSum> played = raw_sums();
  EXPECT_EQ(played[1], (StereoSum{0, 0}));
  for (size_t i = 2; i < played.size(); ++i) {
    ASSERT_EQ(played[i], (StereoSum{0x4000 >> HYPER_OUTPUT_SHIFT, 0x4000 >> HYPER_OUTPUT_SHIFT}))
        << "sample " << i;
  }
  // Disabled at line 80 of the next frame, whose first sample lies 47 cycles
  // in: silent from sample 294 on, the output still readable.
  out(port::HYPER_CTRL_LO, 0x08, 80);
  const std::vector<StereoSum> later = raw_sums();
  EXPECT_EQ(later[293][0], 0x4000 >> HYPER_OUTPUT_SHIFT);
  EXPECT_EQ(later[294][0], 0);
  EXPECT_EQ(left(), 0x4000);
}

TEST_F(HyperVoiceTest, ControlPortsKeepTheirDocumentedBits) {
  out(port::HYPER_CTRL_LO, 0xFF);
  out(port::HYPER_CTRL_HI, 0xFF);
  EXPECT_EQ(cpu_readport(machine(), port::HYPER_CTRL_LO), 0xFF);
  EXPECT_EQ(cpu_readport(machine(), port::HYPER_CTRL_HI), 0x6F);
  for (uint8_t p = port::HYPER_OUT_L_LO; p <= port::HYPER_INPUT_HI; ++p) {
    out(p, 0xFF);
    EXPECT_EQ(cpu_readport(machine(), p), 0) << "port " << int(p);
  }
}

}  // namespace
