// The frame output's clamping: the mix sums taken into the frame's samples.
#include <gtest/gtest.h>

#include <memory>

#include "core/audio/sound.h"

namespace {

struct ClampCase {
  int32_t sum;
  int16_t queued;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, SumsAreClampedToPlusMinus32766AndTheMixIsCleared) {
  const ClampCase& k = GetParam();
  const auto owned = std::make_unique<Sound>();  // zeroed
  Sound& sound = *owned;
  sound.halSnd.mixLeft[0] = k.sum;
  sound.halSnd.mixRight[0] = -k.sum;
  sound_take_frame_output(sound, 1);
  EXPECT_EQ(sound.frameOutputPairs, 1);
  EXPECT_EQ(sound.frameOutput[0][0], k.queued);
  EXPECT_EQ(sound.frameOutput[0][1], -k.queued);
  EXPECT_EQ(sound.halSnd.mixLeft[0], 0);
  EXPECT_EQ(sound.halSnd.mixRight[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Sums, ClampTest,
                         ::testing::Values(ClampCase{-40000, -32766}, ClampCase{40000, 32766},
                                           ClampCase{-32767, -32766}, ClampCase{32766, 32766},
                                           ClampCase{-32766, -32766}, ClampCase{1234, 1234}));

// Silence after silence leaves the output as it was (already 0); silence
// after a frame with sound writes its zeros over that frame's samples.
TEST(FrameOutput, ASilentFrameAfterOneWithSoundIsAllZero) {
  const auto owned = std::make_unique<Sound>();  // zeroed
  Sound& sound = *owned;
  constexpr int N = 584;
  auto take = [&](int32_t level) {
    for (int i = 0; i < N; ++i) sound.halSnd.mixLeft[i] = sound.halSnd.mixRight[i] = level;
    // As the mix says after a frame in which no source played.
    sound.halSnd.mixSilent = level == 0;
    sound_take_frame_output(sound, N);
    for (int i = 0; i < N; ++i)
      if (sound.frameOutput[i][0] != level || sound.frameOutput[i][1] != level) return false;
    return true;
  };
  for (const int32_t level : {0, 0, 1234, 0, 0, -77, 0})
    EXPECT_TRUE(take(level)) << level;
}

}  // namespace
