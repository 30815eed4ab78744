// Channel 3's sweep as the program sees it in the frequency ports: a step of
// the signed amount every (time + 1) x 32 lines, for as long as the channel
// is on in sweep mode, the timer restarted by every write of the time, and
// the pitch the channel plays following the stored value.
#include <gtest/gtest.h>

#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "sound_fixture.h"

namespace {


class SweepTest : public SoundTest {
 protected:
  static void set_frequency(int f, int line = 0) {
    out(port::SND_CH3_PITCH_L, f & 0xFF, line);
    out(port::SND_CH3_PITCH_H, f >> 8, line);
  }
  // The frequency as the program reads it during a line, counted from the
  // start of the run (frames are finished on the way).
  static int frequency_at(int line) {
    while (line >= WS_LINES_PER_FRAME) {
      frame();
      line -= WS_LINES_PER_FRAME;
    }
    machine().scanline = line;
    return cpu_readport(machine(), port::SND_CH3_PITCH_L) | cpu_readport(machine(), port::SND_CH3_PITCH_H) << 8;
  }
};

struct StepCase {
  int time;
  int8_t amount;
  int start;
  int line;  // a line at which the frequency is read, from the start
  int expected;
};

class SweepStepTest : public SweepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SweepStepTest, TheFrequencyPortsShowEveryStep) {
  const StepCase& k = GetParam();
  out(port::SND_SWEEP_VALUE, static_cast<uint8_t>(k.amount));
  out(port::SND_SWEEP_TIME, k.time);
  set_frequency(k.start);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  EXPECT_EQ(frequency_at(k.line), k.expected);
}

// WSHWTest measures 32, 64, 96, 128 and 256 lines between steps for times
// 0, 1, 2, 3 and 7, and steps of +1, +16 and -1; past either end the
// frequency stays there.
INSTANTIATE_TEST_SUITE_P(
    Lines, SweepStepTest,
    ::testing::Values(StepCase{0, 1, 0x6C0, 31, 0x6C0}, StepCase{0, 1, 0x6C0, 32, 0x6C1},
                      StepCase{0, 1, 0x6C0, 63, 0x6C1}, StepCase{0, 1, 0x6C0, 64, 0x6C2},
                      StepCase{0, 1, 0x6C0, 159 * 3, 0x6C0 + 159 * 3 / 32},
                      StepCase{1, 1, 0x6C0, 63, 0x6C0}, StepCase{1, 1, 0x6C0, 64, 0x6C1},
                      StepCase{2, 1, 0x6C0, 96, 0x6C1}, StepCase{3, 1, 0x6C0, 127, 0x6C0},
                      StepCase{3, 1, 0x6C0, 128, 0x6C1}, StepCase{7, 1, 0x6C0, 255, 0x6C0},
                      StepCase{7, 1, 0x6C0, 256, 0x6C1}, StepCase{0, 16, 0x6C0, 96, 0x6F0},
                      StepCase{0, -1, 0x6C0, 96, 0x6BD}, StepCase{31, -128, 0x100, 1024, 0x080},
                      StepCase{0, 127, 0x700, 160, 0x7FF}, StepCase{0, -128, 0x100, 96, 0}));

struct GateCase {
  uint8_t control;
  bool steps;
};

class SweepGateTest : public SweepTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SweepGateTest, StepsOnlyWithTheChannelOnInSweepMode) {
  const GateCase& k = GetParam();
  out(port::SND_SWEEP_VALUE, 1);
  out(port::SND_SWEEP_TIME, 0);
  set_frequency(0x6C0);
  out(port::SND_CTRL, k.control);
  EXPECT_EQ(frequency_at(100), k.steps ? 0x6C3 : 0x6C0);
}

INSTANTIATE_TEST_SUITE_P(Control, SweepGateTest,
                         ::testing::Values(GateCase{SND_CH3_ON | SND_CH3_SWEEP, true},
                                           GateCase{SND_CH3_ON, false},
                                           GateCase{SND_CH3_SWEEP, false},
                                           GateCase{SND_CH1_ON | SND_CH2_ON | SND_CH4_ON, false}));

TEST_F(SweepTest, WritingTheTimeRestartsTheTimer) {
  out(port::SND_SWEEP_VALUE, 1);
  out(port::SND_SWEEP_TIME, 0);
  set_frequency(0x6C0);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  // Written every line for 64 lines: never 32 lines without a write.
  for (int line = 1; line <= 64; ++line) out(port::SND_SWEEP_TIME, 0, line);
  EXPECT_EQ(frequency_at(64), 0x6C0);
  // The next step comes 32 lines after the last write.
  EXPECT_EQ(frequency_at(64 + 31), 0x6C0);
  EXPECT_EQ(frequency_at(64 + 32), 0x6C1);
}

TEST_F(SweepTest, TheFastSweepTestBitStepsEveryCycle) {
  out(port::SND_SWEEP_VALUE, 1);
  out(port::SND_SWEEP_TIME, 0);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  out(port::SND_TEST, SND_TEST_FAST_SWEEP);
  set_frequency(0, 2);
  EXPECT_EQ(frequency_at(3), WS_CYCLES_PER_LINE);
  EXPECT_EQ(frequency_at(5), 3 * WS_CYCLES_PER_LINE);
}

TEST_F(SweepTest, TheChannelPlaysTheSteppedFrequencyFromTheStepsSampleOn) {
  out(port::SND_CH3_VOL, 0x11);
  out(port::SND_SWEEP_VALUE, 0x40);
  out(port::SND_SWEEP_TIME, 3);  // one step, 128 lines after this write at line 0
  set_frequency(0x400);
  out(port::SND_CTRL, SND_CH3_ON | SND_CH3_SWEEP);
  sums();
  EXPECT_EQ(frequency_at(0), 0x440);
  // Cycle 128 x 256 = 32768 lies 470.4 samples into the frame; 471 is the
  // first at or after it, of the frame's 585.
  const uint64_t walked = 471ull * wave_step(0x400) + (585ull - 471) * wave_step(0x440);
  const uint64_t wave = uint64_t{WAVE_STEPS} * WAVE_PHASE_ONE;
  EXPECT_EQ((uint64_t{uint32_t(machine().sound.state.wave_index[2])} * WAVE_PHASE_ONE +
             machine().sound.state.wave_phase[2]) %
                wave,
            walked % wave);
}

}  // namespace
