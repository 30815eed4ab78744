// The rewind buffer on the real machine running the demo's recorded game:
// going back five seconds and playing the same buttons again must reach the
// very same frame and machine state, and ten seconds of snapshots must stay
// small.
#include "core/state/rewind.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/ws/frame_loop.h"
#include "host/common/run_console.h"
#include "machine_fixture.h"

namespace {

constexpr int kFramesPerSecond = 75;

TEST(Rewind, FiveSecondsBackAndTheSameInputReachTheSameFrameBitForBit) {
  DemoMachine m;
  RewindBuffer buffer;
  constexpr int kEnd = 601;
  // Snapshots are taken from frame 1 on, every 5 frames: 226 is the one
  // five seconds before frame 601.
  constexpr int kBack = kEnd - 5 * kFramesPerSecond;
  std::vector<uint8_t> stateAtBack;
  while (run_machine().framesRendered < kEnd) {
    m.run_to(run_machine().framesRendered + 1);
    rewind_capture(buffer, run_machine());
    if (run_machine().framesRendered == kBack) stateAtBack = m.state();
  }
  const std::vector<uint8_t> picture = m.picture();
  const std::vector<uint8_t> state = m.state();

  while (run_machine().framesRendered > kBack) ASSERT_TRUE(rewind_step_back(buffer, run_machine()));
  ASSERT_EQ(run_machine().framesRendered, kBack);
  EXPECT_EQ(m.state(), stateAtBack);

  m.run_to(kEnd);
  EXPECT_EQ(m.picture(), picture);
  EXPECT_EQ(m.state(), state);
}

TEST(Rewind, KeepsTwelveSecondsInBoundedMemoryAndStopsAtTheOldest) {
  DemoMachine m;
  RewindBuffer buffer;
  constexpr int kEnd = 13 * kFramesPerSecond;
  while (run_machine().framesRendered < kEnd) {
    m.run_to(run_machine().framesRendered + 1);
    rewind_capture(buffer, run_machine());
    if (run_machine().framesRendered == 10 * kFramesPerSecond)
      std::printf("rewind: %d snapshots of 10 s of the demo hold %.2f MiB\n", rewind_snapshot_count(buffer),
                  rewind_memory_used(buffer) / 1048576.0);
  }
  EXPECT_EQ(rewind_snapshot_count(buffer), REWIND_SNAPSHOTS);
  // The newest is frame 971 (1 + 5k), the oldest 179 snapshots before it.
  constexpr int kOldest = kEnd - 4 - (REWIND_SNAPSHOTS - 1) * REWIND_INTERVAL_FRAMES;
  EXPECT_EQ(rewind_oldest_frame(buffer), kOldest);
  EXPECT_LT(rewind_memory_used(buffer), size_t(16) << 20);

  while (rewind_step_back(buffer, run_machine())) {
  }
  EXPECT_EQ(run_machine().framesRendered, kOldest);
  EXPECT_EQ(rewind_snapshot_count(buffer), 0);
}

}  // namespace
