// End to end through the real binary: the hyper_voice cartridge lets the
// sound DMA feed Hyper Voice a repeating 64-byte square wave at 24 kHz; the
// recording shows it on both sides at its frequency and level, centred on 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/cartridge_sound.h"
#include "support/files.h"
#include "support/wav_file.h"

namespace {

constexpr int FRAMES = 150;
constexpr size_t SETTLED = 44100;  // a second: the DC blocker has taken the start's step away
// Bytes of +0x40 and -0x40 are samples of +-0x4000, an eighth of which
// reaches the mix: 4096 from bottom to top.
constexpr int SPAN = 2 * 0x4000 / 8;
// 64 bytes of 128 cycles each at 3.072 MHz, in samples at 44100 Hz.
constexpr double PERIOD_SAMPLES = 64.0 * 128 * 44100 / 3072000;

TEST(HyperVoiceCartridge, TheSquareWaveIsHeardAtItsRateAndLevel) {
  TempDir dir;
  const WavFile wav = record_cartridge_sound(dir, "hyper_voice.wsc", FRAMES);
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.left, wav.right) << "the mono target plays both sides alike";

  const Levels level = measure_levels(wav.left, SETTLED);
  EXPECT_NEAR(level.highest - level.lowest, SPAN, 150);
  EXPECT_LT(std::abs(level.mean), 32.8) << "less than 0.1% of full scale";

  const std::vector<size_t> rises = rising_edges(wav.left, SETTLED + 1, SPAN / 2);
  ASSERT_GT(rises.size(), 100u);
  const double period = mean_edge_gap(rises);
  EXPECT_NEAR(period, PERIOD_SAMPLES, 0.05);
}

}  // namespace
