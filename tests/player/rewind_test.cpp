// The rewind buffer on the real machine running the demo's recorded game:
// going back five seconds and playing the same buttons again must reach the
// very same frame and machine state, and ten seconds of snapshots must stay
// small.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/state/rewind.h"
#include "core/ws/frame_loop.h"
#include "core/ws/machine_globals.h"
#include "machine_fixture.h"

namespace {

constexpr int kFramesPerSecond = 75;

TEST(Rewind, FiveSecondsBackAndTheSameInputReachTheSameFrameBitForBit) {
  DemoMachine m;
  constexpr int kEnd = 601;
  // Snapshots are taken from frame 1 on, every 5 frames: 226 is the one
  // five seconds before frame 601.
  constexpr int kBack = kEnd - 5 * kFramesPerSecond;
  std::vector<uint8_t> stateAtBack;
  while (frames_rendered < kEnd) {
    m.run_to(frames_rendered + 1);
    rewind_capture();
    if (frames_rendered == kBack) stateAtBack = m.state();
  }
  const std::vector<uint8_t> picture = m.picture();
  const std::vector<uint8_t> state = m.state();

  while (frames_rendered > kBack) ASSERT_TRUE(rewind_step_back());
  ASSERT_EQ(frames_rendered, kBack);
  EXPECT_EQ(m.state(), stateAtBack);

  m.run_to(kEnd);
  EXPECT_EQ(m.picture(), picture);
  EXPECT_EQ(m.state(), state);
}

TEST(Rewind, KeepsTwelveSecondsInBoundedMemoryAndStopsAtTheOldest) {
  DemoMachine m;
  constexpr int kEnd = 13 * kFramesPerSecond;
  while (frames_rendered < kEnd) {
    m.run_to(frames_rendered + 1);
    rewind_capture();
    if (frames_rendered == 10 * kFramesPerSecond)
      std::printf("rewind: %d snapshots of 10 s of the demo hold %.2f MiB\n", rewind_snapshot_count(),
                  rewind_memory_used() / 1048576.0);
  }
  EXPECT_EQ(rewind_snapshot_count(), REWIND_SNAPSHOTS);
  // The newest is frame 971 (1 + 5k), the oldest 179 snapshots before it.
  constexpr int kOldest = kEnd - 4 - (REWIND_SNAPSHOTS - 1) * REWIND_INTERVAL_FRAMES;
  EXPECT_EQ(rewind_oldest_frame(), kOldest);
  EXPECT_LT(rewind_memory_used(), size_t(16) << 20);

  while (rewind_step_back()) {
  }
  EXPECT_EQ(frames_rendered, kOldest);
  EXPECT_EQ(rewind_snapshot_count(), 0);
}

}  // namespace
