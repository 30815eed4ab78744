// End to end through the real binary: the tone cartridge plays a 375 Hz
// square wave on channel 1 (left only) and noise on channel 4 (right only);
// kest records what its sound device plays and the recording is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "support/wav_file.h"

namespace {

constexpr int FRAMES = 150;
constexpr double RATE = 44100.0;
// 150 frames of 40704 cycles at 3.072 MHz are 87648.75 sample periods at
// 44100 Hz: 87649 samples, the first on the first cycle (a frame makes 584
// or 585).
constexpr size_t SAMPLES = 87649;
// The cartridge sets its registers during the first frame; measure after it.
constexpr size_t SETTLED = 2 * 585;

// Channel 1 at volume 15 plays samples 15 and 0 x 15 x the output scale 24:
// 5400 from bottom to top, centred on 0 by the output stage's DC blocker
// (which lets each half-wave droop by a few units). The noise at volume 15
// swings by as much.
constexpr int TONE_SPAN = 15 * 15 * 24;
// 375 Hz on the console: 32 steps of 256 cycles, 117.6 samples at 44100 Hz
// (while frames made 588 samples each, 44377 Hz, the 44100 Hz recording
// held it as 372.66 Hz).
constexpr double TONE_PERIOD = 32.0 * 256 * 44100 / 3072000;
// A step every 1024 cycles of the 3.072 MHz clock.
constexpr double NOISE_STEPS_PER_SECOND = 3072000.0 / 1024;
// Settled: the DC blocker has taken the first second's step away.
constexpr size_t DC_SETTLED = 44100;

class ToneCartridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    result = new RunResult(run_kest({rom_path("tone.wsc"), "--headless", "--frames",
                                     std::to_string(FRAMES), "--wav", dir->file("out.wav")},
                                    dir->path()));
    wav = new WavFile(read_wav(dir->file("out.wav")));
  }
  static void TearDownTestSuite() {
    delete wav;
    delete result;
    delete dir;
  }
  void SetUp() override {
    ASSERT_EQ(result->status, 0) << result->err;
    ASSERT_TRUE(wav->valid) << wav->problem;
  }

  static inline TempDir* dir = nullptr;
  static inline RunResult* result = nullptr;
  static inline WavFile* wav = nullptr;
};

TEST_F(ToneCartridge, RecordsTheSamplesOfEveryEmulatedFrameAt44100Hz) {
  EXPECT_EQ(wav->left.size(), SAMPLES);
  // The virtual device keeps pace with the machine: nothing lost or padded.
  EXPECT_NE(result->err.find("sound: 0 underruns"), std::string::npos) << result->err;
  EXPECT_NE(result->err.find(" 0 dropped frames"), std::string::npos) << result->err;
}

TEST_F(ToneCartridge, EachChannelIsHeardOnlyOnItsOwnSideAtItsLevel) {
  const Levels tone = measure_levels(wav->left, DC_SETTLED);
  // The DC estimate wobbles by up to about 70 with each 64-sample block's mean.
  EXPECT_NEAR(tone.highest - tone.lowest, TONE_SPAN, 200);
  EXPECT_NEAR(tone.highest, TONE_SPAN / 2, 100);
  const Levels noise = measure_levels(wav->right, DC_SETTLED);
  EXPECT_GT(noise.highest - noise.lowest, TONE_SPAN - 100);
  EXPECT_LT(noise.highest - noise.lowest, 2 * TONE_SPAN);
  // Neither reaches the clamp.
  EXPECT_LT(std::max<int>(-noise.lowest, noise.highest), 32766);
}

TEST_F(ToneCartridge, BothSidesSitAtZeroOnAverage) {
  // Less than 0.1% of full scale.
  EXPECT_LT(std::abs(measure_levels(wav->left, DC_SETTLED).mean), 32.8);
  EXPECT_LT(std::abs(measure_levels(wav->right, DC_SETTLED).mean), 32.8);
}

TEST_F(ToneCartridge, TheSquareWaveHasTheFrequencyItsRegisterGives) {
  const std::vector<size_t> rises = rising_edges(wav->left, SETTLED + 1, TONE_SPAN / 2);
  ASSERT_GT(rises.size(), 100u);
  const double period = mean_edge_gap(rises);
  EXPECT_NEAR(period, TONE_PERIOD, 0.01);
  EXPECT_NEAR(RATE / period, 375.0, 0.01);
  // Each wave lasts 117.6 samples, so every rise is 117 or 118 after the last.
  for (size_t k = 1; k < rises.size(); ++k) {
    const size_t gap = rises[k] - rises[k - 1];
    ASSERT_TRUE(gap == 117 || gap == 118) << "rise " << k << " after " << gap << " samples";
  }
}

TEST_F(ToneCartridge, TheNoiseChangesLevelAtAboutHalfItsClockSteps) {
  const std::vector<int16_t>& r = wav->right;
  size_t high = 0, changes = 0;
  for (size_t i = DC_SETTLED; i < r.size(); ++i) {
    high += r[i] > 0;
    changes += i > DC_SETTLED && std::abs(r[i] - r[i - 1]) > TONE_SPAN / 2;
  }
  const double seconds = double(r.size() - DC_SETTLED) / RATE;
  const double highShare = double(high) / double(r.size() - DC_SETTLED);
  EXPECT_GT(highShare, 0.3);
  EXPECT_LT(highShare, 0.7);
  // A new bit comes out on every clock step; it differs from the last about
  // half the time, and never more often than the clock.
  EXPECT_GT(changes / seconds, 0.3 * NOISE_STEPS_PER_SECOND);
  EXPECT_LT(changes / seconds, 0.7 * NOISE_STEPS_PER_SECOND);
}

}  // namespace
