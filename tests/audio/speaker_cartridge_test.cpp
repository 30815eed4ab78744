// End to end through the real binary: the speaker cartridge turns on only the
// speaker (never the headphone output) and plays a 375 Hz square wave on
// channel 1; the recording must hold it, the same on both sides, at the
// speaker's level, centred on 0.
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
constexpr double RATE = 44100.0;
constexpr size_t SETTLED = 44100;  // a second: the DC blocker has taken the start's step away
// Sample 15 at volume 15 on both sides: a mono sum of 450, shifted right by
// 2 into the speaker's 8 bits, 112, at 32 x 3 output units a step (the
// speaker volume at 3) from bottom to top.
constexpr int SPAN = (2 * 15 * 15 >> 2) * 96;
// 375 Hz on the console, and in the recording: its 44100 samples a second
// are 44100 a second of the console's clock.
constexpr double TONE_HZ = 375.0;

TEST(SpeakerCartridge, TheSpeakerAloneIsHeardOnBothSides) {
  TempDir dir;
  const WavFile wav = record_cartridge_sound(dir, "speaker.wsc", FRAMES);
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.left, wav.right) << "the speaker is mono";

  const Levels level = measure_levels(wav.left, SETTLED);
  // The blocker lets each half-wave droop by about 3% of the span.
  EXPECT_NEAR(level.highest - level.lowest, SPAN, SPAN / 20);
  EXPECT_NEAR(level.highest, SPAN / 2, SPAN / 20);
  EXPECT_LT(std::abs(level.mean), 32.8) << "less than 0.1% of full scale";

  const std::vector<size_t> rises = rising_edges(wav.left, SETTLED + 1, SPAN / 2);
  ASSERT_GT(rises.size(), 100u);
  const double period = mean_edge_gap(rises);
  EXPECT_NEAR(RATE / period, TONE_HZ, 0.05);
}

}  // namespace
