// The sample ring: the producer's drop limit, the consumer's whole-block
// rule, its statistics, and the two threads meeting in it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/audio/sound.h"
#include "host/common/sound_ring.h"

namespace {

// The producer hands on a frame's samples at a time, at most this many.
constexpr int FRAME_SAMPLES = MAX_SAMPLES_PER_FRAME;

class RingTest : public ::testing::Test {
 protected:
  void SetUp() override { sound_ring_reset(); }

  // Queues one block whose left samples count up from `first` (right = -left).
  static void produce(int first, int n = FRAME_SAMPLES) {
    for (int i = 0; i < n; ++i) {
      frames[i][0] = static_cast<int16_t>(first + i);
      frames[i][1] = static_cast<int16_t>(-(first + i));
    }
    sound_ring_push(frames, n);
  }
  static void place_indexes(int32_t rd, int32_t wr) {
    soundRingRead.store(rd);
    soundRingWrite.store(wr);
  }

  static inline int16_t frames[FRAME_SAMPLES][2];
};

struct LimitCase {
  int32_t rd;
  int32_t queued;
  bool accepted;
};

class DropLimitTest : public RingTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DropLimitTest, AFrameIsAcceptedBelowHalfFullAndDroppedWhole) {
  const LimitCase& k = GetParam();
  const int32_t wr = (k.rd + k.queued) % SOUND_RING_FRAMES;
  place_indexes(k.rd, wr);
  produce(1);
  EXPECT_EQ(soundRingWrite.load(), k.accepted ? (wr + FRAME_SAMPLES) % SOUND_RING_FRAMES : wr);
  EXPECT_EQ(sound_ring_fill(), k.queued + (k.accepted ? FRAME_SAMPLES : 0));
  EXPECT_EQ(sound_ring_stats().droppedFrames, k.accepted ? 0 : FRAME_SAMPLES);
}

// The limit is measured before the block; the read index 30000 makes the
// queue wrap round the end of the ring.
INSTANTIATE_TEST_SUITE_P(Limits, DropLimitTest,
                         ::testing::Values(LimitCase{0, 0, true}, LimitCase{100, 20479, true},
                                           LimitCase{100, 20480, false},
                                           LimitCase{30000, 20479, true},
                                           LimitCase{30000, 20480, false},
                                           LimitCase{0, 30000, false}));

TEST_F(RingTest, BeforeTheFirstFrameEveryBlockIsSilence) {
  std::vector<int16_t> block(2 * 256, 0x55);
  for (int i = 0; i < 3; ++i) sound_ring_take(block.data(), 256);
  EXPECT_EQ(block, std::vector<int16_t>(2 * 256, 0));
  EXPECT_EQ(soundRingRead.load(), 0);
  // The start-up silence is not an underrun.
  EXPECT_EQ(sound_ring_stats().underruns, 0);
}

TEST_F(RingTest, OnlyWholeBlocksArePlayed) {
  produce(1);  // 585 frames: two blocks of 256 and 73 left over
  std::vector<int16_t> block(2 * 256);
  for (int b = 0; b < 2; ++b) {
    sound_ring_take(block.data(), 256);
    EXPECT_EQ(block[0], 1 + 256 * b);
    EXPECT_EQ(block[1], -(1 + 256 * b));
    EXPECT_EQ(block[2 * 255], 256 + 256 * b);
  }
  sound_ring_take(block.data(), 256);
  EXPECT_EQ(block, std::vector<int16_t>(2 * 256, 0));
  EXPECT_EQ(soundRingRead.load(), 512);
  EXPECT_EQ(sound_ring_fill(), 73);

  // Exactly a block's worth queued: all of it goes and the ring is empty.
  std::vector<int16_t> tail(2 * 73);
  sound_ring_take(tail.data(), 73);
  EXPECT_EQ(tail[2 * 72], 585);
  EXPECT_EQ(soundRingRead.load(), soundRingWrite.load());
  EXPECT_EQ(sound_ring_fill(), 0);

  const SoundRingStats s = sound_ring_stats();
  EXPECT_EQ(s.underruns, 1);
  // Fill seen on the four calls: 585, 329, 73, 73 frames.
  EXPECT_NEAR(s.averageFillMs, (585 + 329 + 73 + 73) / 4.0 * 1000.0 / 44100.0, 1e-9);
}

TEST_F(RingTest, ABlockStraddlingTheEndOfTheRingComesOutInOrder) {
  place_indexes(SOUND_RING_FRAMES - 100, SOUND_RING_FRAMES - 100);
  produce(1, 300);
  std::vector<int16_t> block(2 * 300);
  sound_ring_take(block.data(), 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(block[2 * i], 1 + i) << i;
  EXPECT_EQ(soundRingRead.load(), 200);
}

TEST_F(RingTest, ReportGivesTheCountsOnOneLineOfStandardError) {
  produce(1);
  std::vector<int16_t> block(2 * 1024);
  sound_ring_take(block.data(), 1024);  // short: an underrun
  place_indexes(0, 20480);
  produce(1);  // dropped
  testing::internal::CaptureStderr();
  sound_ring_report();
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_EQ(line,
            "sound: 1 underruns (0 after the first second), 585 dropped frames, average fill "
            "13.3 ms (at most 0.0 ms after the first second)\n");
}

TEST_F(RingTest, SettledFiguresLeaveOutTheFirstSecond) {
  // One second and a bit of device time in blocks of 441 frames, each
  // produced just before it is played, then one short block.
  std::vector<int16_t> block(2 * 441);
  for (int i = 0; i < 101; ++i) {
    produce(1, 441);
    sound_ring_take(block.data(), 441);
  }
  sound_ring_take(block.data(), 441);
  const SoundRingStats s = sound_ring_stats();
  EXPECT_EQ(s.underruns, 1);
  EXPECT_EQ(s.settledUnderruns, 1);
  EXPECT_NEAR(s.settledMaxFillMs, 10.0, 1e-9);
}

TEST(RingThreads, EveryAcceptedSampleArrivesOnceAndInOrder) {
  sound_ring_reset();
  constexpr int FRAMES = 4000;
  constexpr int BLOCK = 128;
  constexpr int32_t SEQUENCE_LENGTH = 30000;  // samples count 1..30000 and wrap
  std::atomic<int64_t> acceptedSamples{0};
  std::atomic<bool> producerDone{false};

  std::thread producer([&] {
    static int16_t block[FRAME_SAMPLES][2];
    int64_t next = 0;
    for (int f = 0; f < FRAMES;) {
      for (int i = 0; i < FRAME_SAMPLES; ++i) {
        const int32_t v = static_cast<int32_t>((next + i) % SEQUENCE_LENGTH) + 1;
        block[i][0] = static_cast<int16_t>(v);
        block[i][1] = static_cast<int16_t>(-v);
      }
      const int32_t before = soundRingWrite.load(std::memory_order_relaxed);
      sound_ring_push(block, FRAME_SAMPLES);
      if (soundRingWrite.load(std::memory_order_relaxed) != before) {
        next += FRAME_SAMPLES;
        acceptedSamples.store(next, std::memory_order_release);
        ++f;
      } else {
        std::this_thread::yield();  // dropped at half full: send it again later
      }
    }
    producerDone.store(true, std::memory_order_release);
  });

  int64_t received = 0;
  long faults = 0;
  std::vector<int16_t> block(2 * BLOCK);
  while (!producerDone.load(std::memory_order_acquire) ||
         received + BLOCK <= acceptedSamples.load(std::memory_order_acquire)) {
    sound_ring_take(block.data(), BLOCK);
    if (block[0] == 0) {
      for (int16_t s : block) faults += s != 0;  // silence is whole
      std::this_thread::yield();
      continue;
    }
    for (int i = 0; i < BLOCK; ++i) {
      const int16_t want = static_cast<int16_t>((received + i) % SEQUENCE_LENGTH + 1);
      faults += block[2 * i] != want || block[2 * i + 1] != -want;
    }
    received += BLOCK;
  }
  producer.join();
  EXPECT_EQ(faults, 0);
  // All that was accepted came out, bar the last part-block.
  EXPECT_EQ(received, int64_t{FRAMES} * FRAME_SAMPLES / BLOCK * BLOCK);
}

}  // namespace
