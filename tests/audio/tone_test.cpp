// End to end through the real binary: the tone cartridge plays a 375 Hz
// square wave on channel 1 (left only) and noise on channel 4 (right only);
// kest records what its sound device plays and the recording is measured.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "wav_file.h"

namespace {

constexpr int FRAMES = 150;
constexpr int SAMPLES_PER_FRAME = 588;
constexpr double RATE = 44100.0;
// The cartridge sets its registers during the first frame; measure after it.
constexpr size_t SETTLED = 2 * SAMPLES_PER_FRAME;

// Channel 1 at volume 15 plays +7 x 15 x 120 and -8 x 15 x 120; the noise at
// volume 15 plays +/-500 x 15.
constexpr int16_t TONE_HIGH = 12600;
constexpr int16_t TONE_LOW = -14400;
constexpr int16_t NOISE_LEVEL = 7500;
constexpr double TONE_HZ = 3072000.0 / (2048 - 1792) / 32;  // 375 Hz
constexpr double NOISE_STEPS_PER_SECOND = 3000 + 3 * 512;

std::set<int16_t> levels(const std::vector<int16_t>& s) {
  return std::set<int16_t>(s.begin() + SETTLED, s.end());
}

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

TEST_F(ToneCartridge, RecordsOneFrameOfSamplesPerEmulatedFrame) {
  EXPECT_EQ(wav->left.size(), size_t{FRAMES} * SAMPLES_PER_FRAME);
  // The virtual device keeps pace with the machine: nothing lost or padded.
  EXPECT_NE(result->err.find("sound: 0 underruns"), std::string::npos) << result->err;
  EXPECT_NE(result->err.find(" 0 dropped frames"), std::string::npos) << result->err;
}

TEST_F(ToneCartridge, EachChannelIsHeardOnlyOnItsOwnSideAtItsLevels) {
  EXPECT_EQ(levels(wav->left), (std::set<int16_t>{TONE_LOW, TONE_HIGH}));
  EXPECT_EQ(levels(wav->right), (std::set<int16_t>{-NOISE_LEVEL, NOISE_LEVEL}));
}

TEST_F(ToneCartridge, TheSquareWaveHasTheFrequencyItsRegisterGives) {
  std::vector<size_t> rises;
  for (size_t i = SETTLED + 1; i < wav->left.size(); ++i) {
    if (wav->left[i - 1] < 0 && wav->left[i] > 0) rises.push_back(i);
  }
  ASSERT_GT(rises.size(), 100u);
  const double period = double(rises.back() - rises.front()) / double(rises.size() - 1);
  EXPECT_NEAR(RATE / period, TONE_HZ, 0.2);
  // Each half-wave lasts 58.8 samples, so every edge is 58 or 59 apart.
  for (size_t k = 1; k < rises.size(); ++k) {
    const size_t gap = rises[k] - rises[k - 1];
    ASSERT_TRUE(gap == 117 || gap == 118) << "rise " << k << " after " << gap << " samples";
  }
}

TEST_F(ToneCartridge, TheNoiseChangesLevelAtAboutHalfItsClockSteps) {
  const std::vector<int16_t>& r = wav->right;
  size_t high = 0, changes = 0;
  for (size_t i = SETTLED; i < r.size(); ++i) {
    high += r[i] > 0;
    changes += i > SETTLED && r[i] != r[i - 1];
  }
  const double seconds = double(r.size() - SETTLED) / RATE;
  const double highShare = double(high) / double(r.size() - SETTLED);
  EXPECT_GT(highShare, 0.3);
  EXPECT_LT(highShare, 0.7);
  // A new bit comes out on every clock step; it differs from the last about
  // half the time, and never more often than the clock.
  EXPECT_GT(changes / seconds, 0.3 * NOISE_STEPS_PER_SECOND);
  EXPECT_LT(changes / seconds, 0.7 * NOISE_STEPS_PER_SECOND);
}

}  // namespace
