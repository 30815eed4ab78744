// sound_regs.wsc run by the kest binary: the noise register and the sweep
// as a program on the console reads them back (the layout is in
// sound_regs.asm), against the sequences and periods the console gives.
#include <gtest/gtest.h>

#include "support/cartridge_results.h"

namespace {

class SoundRegisters : public testing::Test {
 protected:
  // Mode 0's 32767 steps of 256 cycles take about 206 frames.
  static void SetUpTestSuite() { results_ = run_for_results("sound_regs.wsc", 300, 120); }
  void SetUp() override { ASSERT_TRUE(results_.problem.empty()) << results_.problem; }
  static int word(int offset) { return results_.word(offset); }

  static CartridgeResults results_;
};

CartridgeResults SoundRegisters::results_;

TEST_F(SoundRegisters, TheNoiseRegisterStepsFromZeroWithTheInvertedFeedback) {
  // Mode 3 taps bits 7 and 4; each step shifts in 1 - (bit 7 XOR bit 4).
  int expected = 0;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(word(2 * i), expected) << "value " << i << " after the reset";
    const int feedback = 1 - (((expected >> 7) ^ (expected >> 4)) & 1);
    expected = ((expected << 1) | feedback) & 0x7FFF;
  }
}

TEST_F(SoundRegisters, EachTapModeRepeatsAfterItsLength) {
  const int lengths[8] = {32767, 1953, 254, 217, 73, 63, 42, 28};
  for (int mode = 0; mode < 8; ++mode) EXPECT_EQ(word(0x20 + 2 * mode), lengths[mode]) << "mode " << mode;
}

TEST_F(SoundRegisters, TheSweepStepsEveryTimePlusOneTimesThirtyTwoLines) {
  const int times[5] = {0, 1, 2, 3, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(word(0x30 + 2 * i), (times[i] + 1) * 32) << "time " << times[i];
}

TEST_F(SoundRegisters, EachSweepStepAddsTheSignedAmount) {
  EXPECT_EQ(word(0x40), 1);
  EXPECT_EQ(word(0x42), 16);
  EXPECT_EQ(word(0x44), 0xFFFF) << "-1";
  EXPECT_EQ(results_.sram[0x46], 0) << "writing the time every line keeps the sweep from stepping";
}

}  // namespace
