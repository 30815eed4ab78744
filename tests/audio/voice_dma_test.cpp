// End to end through the real binary: the voice cartridge lets the sound DMA
// feed a ramp of 256 bytes into channel 2 at 12 kHz, one every 256 cycles;
// the recording shows each byte as one voice step up, held until the next
// arrives. The output stage's DC blocker lets a held level sink by about a
// 1024th of the output every sample; the test adds that back to see the
// levels the console made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/cartridge_sound.h"
#include "support/files.h"
#include "support/wav_file.h"

namespace {

constexpr int RAMP_BYTES = 256;
// One voice unit at full volume, through the output scale.
constexpr int VOICE_STEP = 24;

TEST(VoiceDma, EachByteIsHeardAsOneVoiceStepAtItsOwnTime) {
  TempDir dir;
  const WavFile wav = record_cartridge_sound(dir, "voice.wsc", 4);
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.left, wav.right) << "voice volume 0x0F plays both sides alike";

  // Byte 0 matches the silence before it; bytes 1-255 are one step each.
  std::vector<size_t> steps;
  for (size_t i = 1; i < wav.left.size(); ++i) {
    const double d = wav.left[i] - wav.left[i - 1] + wav.left[i - 1] / 1024.0;
    if (d > VOICE_STEP / 2) {
      EXPECT_NEAR(d, VOICE_STEP, 2) << "sample " << i;
      steps.push_back(i);
    } else {
      ASSERT_LT(std::abs(d), 2) << "sample " << i;
    }
  }
  ASSERT_EQ(steps.size(), size_t{RAMP_BYTES - 1});
  // 256 cycles are 3.7 samples: every step 3 or 4 samples after the last.
  for (size_t k = 1; k < steps.size(); ++k) {
    const size_t gap = steps[k] - steps[k - 1];
    ASSERT_TRUE(gap == 3 || gap == 4) << "step " << k << " after " << gap << " samples";
  }
  // The first byte comes a line after the start, in the first frame's first
  // lines: byte 1 two lines in.
  EXPECT_LT(steps.front(), 12u);
}

}  // namespace
