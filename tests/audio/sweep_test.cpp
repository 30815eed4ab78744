// Channel 3's sweep: the latch of its registers, the countdown counted at the
// frame's end, the one step it takes and its switching itself off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kest/audio/sound.h"
#include "kest/ws/io_ports.h"
#include "sound_fixture.h"

namespace {

class SweepTest : public SoundTest {
 protected:
  static void set_frequency(int f) {
    out(port::SND_CH3_PITCH_L, f & 0xFF);
    out(port::SND_CH3_PITCH_H, f >> 8);
  }
  static bool sweeping() { return pWS->ioPorts[port::SND_CTRL] & SND_CH3_SWEEP; }
};

struct StepCase {
  int time;
  int8_t step;
  int frequency;
  int stepped;
};

class SweepStepTest : public SweepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SweepStepTest, StepsOnceAfterTimePlusOneTimesFifteenFramesThenSwitchesOff) {
  const StepCase& k = GetParam();
  fill_wave(2, 0xFF);
  set_frequency(k.frequency);
  out(port::SND_SWEEP_VALUE, static_cast<uint8_t>(k.step));
  out(port::SND_SWEEP_TIME, k.time);
  out(port::SND_CH3_VOL, 0x11);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);

  frame();  // latches the registers, takes no step
  const int period = (k.time + 1) * 15;
  frames(period - 1);
  EXPECT_EQ(pWS->sweep_freq, k.frequency);
  EXPECT_TRUE(sweeping());

  const auto stepFrame = frame();
  EXPECT_EQ(pWS->sweep_freq, k.stepped);
  EXPECT_FALSE(sweeping());
  // The channel keeps playing, now at its port frequency again.
  EXPECT_EQ(stepFrame[587][0], 7 * 120);
  EXPECT_EQ(pWS->ioPorts[port::SND_CH3_PITCH_L] | (pWS->ioPorts[port::SND_CH3_PITCH_H] & 7) << 8,
            k.frequency);
  frames(period + 1);
  EXPECT_EQ(pWS->sweep_freq, k.stepped);
}

// Frequencies clamp at 0 and 0x7FF; the time field keeps only bits 0-4.
INSTANTIATE_TEST_SUITE_P(Steps, SweepStepTest,
                         ::testing::Values(StepCase{0, 16, 0x100, 0x110},
                                           StepCase{1, -128, 0x010, 0},
                                           StepCase{2, 127, 0x7F0, 0x7FF},
                                           StepCase{0x1F, 1, 0, 1},
                                           StepCase{0, -1, 0x7FF, 0x7FE}));

TEST_F(SweepTest, PlaysTheSweptFrequencyNotThePortFrequency) {
  // Latched at 0x7FF, then the ports move to 0: the sweep keeps playing its
  // own latched frequency (0x7FF: a whole number of waves per frame).
  fill_wave(2, 0x0F);
  set_frequency(0x7FF);
  out(port::SND_SWEEP_TIME, 0x1F);
  out(port::SND_CH3_VOL, 0x11);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  frame();
  set_frequency(0);
  frame();
  EXPECT_EQ(pWS->wave_index[2], 0);
  EXPECT_EQ(pWS->wave_phase[2], 0u);
}

struct LineCase {
  int line;
  int decrements;
};

class SweepLineTest : public SweepTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SweepLineTest, ACatchUpDuringTheLastLineCountsAsAFrameEnd) {
  out(port::SND_SWEEP_TIME, 3);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  frame();  // latch: 60 frames to go
  const int before = pWS->sweep_countdown;
  out(port::SND_CH3_VOL, 0x11, GetParam().line);
  frame();
  EXPECT_EQ(before - pWS->sweep_countdown, GetParam().decrements);
}

// Line 158 maps to sample 588, the frame's end; line 157 to 584.
INSTANTIATE_TEST_SUITE_P(Lines, SweepLineTest,
                         ::testing::Values(LineCase{157, 1}, LineCase{158, 2}));

TEST_F(SweepTest, AWriteWhileSweepingLatchesThePortsAsTheyWereBeforeIt) {
  out(port::SND_SWEEP_VALUE, 16);
  out(port::SND_SWEEP_TIME, 2);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  frames(3);  // latched at 45 frames, two counted since
  ASSERT_EQ(pWS->sweep_step, 16);
  ASSERT_EQ(pWS->sweep_countdown, 43);

  // The catch-up of this write latches before the byte lands, and clears the
  // request: the new step waits for another sweep-register write.
  out(port::SND_SWEEP_VALUE, static_cast<uint8_t>(-16), 20);
  EXPECT_EQ(pWS->sweep_step, 16);
  EXPECT_EQ(pWS->sweep_reload, 0);
  EXPECT_EQ(pWS->sweep_countdown, 45);
}

TEST_F(SweepTest, AWriteWhileNotSweepingIsLatchedByTheNextSweepRender) {
  out(port::SND_CTRL, SND_CH3_ON);
  out(port::SND_SWEEP_VALUE, static_cast<uint8_t>(-16), 20);
  out(port::SND_SWEEP_TIME, 2, 30);
  frame();
  EXPECT_EQ(pWS->sweep_reload, 1);

  set_frequency(0x300);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  frame();
  EXPECT_EQ(pWS->sweep_reload, 0);
  EXPECT_EQ(pWS->sweep_step, -16);
  EXPECT_EQ(pWS->sweep_time, 2);
  EXPECT_EQ(pWS->sweep_freq, 0x300);
  EXPECT_EQ(pWS->sweep_countdown, 45);
}

}  // namespace

namespace {

// A saved state may hold anything in the sound fields: rendering from them
// stays defined (the sanitizer build checks for overflow) and within the
// channels' levels.
class ForeignStateTest : public SoundTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ForeignStateTest, RenderingFromArbitrarySoundFieldsStaysInRange) {
  const int32_t v = GetParam();
  WsState* const ws = pWS;
  ws->noise_counter = v;
  ws->noise_rate = v;
  ws->noise_lfsr = static_cast<uint32_t>(v);
  ws->sweep_freq = v;
  ws->sweep_step = v;
  ws->sweep_time = v;
  ws->sweep_countdown = v;
  ws->sweep_reload = 0;
  for (int c = 0; c < 4; ++c) {
    ws->wave_index[c] = v;
    ws->wave_phase[c] = static_cast<uint32_t>(v);
  }
  out(port::SND_CH1_VOL, 0x11);
  out(port::SND_CH3_VOL, 0x11);
  out(port::SND_CH4_VOL, 0x11);
  out(port::SND_CTRL, SND_CH1_ON | SND_CH3_ON | SND_CH4_ON | SND_CH3_SWEEP | SND_CH4_NOISE);
  const auto played = frames(3);
  // Two wave channels and the noise at volume 1 add up to this at most.
  for (const StereoFrame& s : played) {
    for (int16_t side : s) ASSERT_LE(std::abs(side), 2 * 960 + 500);
  }
  for (int c : {0, 2}) {
    EXPECT_GE(ws->wave_index[c], 0);
    EXPECT_LT(ws->wave_index[c], 32);
  }
}

INSTANTIATE_TEST_SUITE_P(Extremes, ForeignStateTest,
                         ::testing::Values(INT32_MIN, -1, INT32_MAX));

}  // namespace
