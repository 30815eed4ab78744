// sound_regs.wsc run by the kest binary: the noise register and the sweep
// as a program on the console reads them back (the layout is in
// sound_regs.asm), against the sequences and periods the console gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

class SoundRegisters : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // Mode 0's 32767 steps of 256 cycles take about 206 frames.
    const RunResult r =
        run_kest({rom_path("sound_regs.wsc"), "--headless", "--frames", "300"}, dir_->path(), 120);
    ASSERT_EQ(r.status, 0) << r.err;
    sram_ = read_file(cartridge_file(dir_->path(), rom_path("sound_regs.wsc")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(sram_.size(), 8192u);
    ASSERT_EQ(sram_[0xFF], 0xD0) << "the program did not finish";
  }
  static int word(int offset) { return sram_[offset] | sram_[offset + 1] << 8; }

  static TempDir* dir_;
  static std::vector<uint8_t> sram_;
};

TempDir* SoundRegisters::dir_ = nullptr;
std::vector<uint8_t> SoundRegisters::sram_;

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
  EXPECT_EQ(sram_[0x46], 0) << "writing the time every line keeps the sweep from stepping";
}

}  // namespace
