// Channel 4's noise register as the program reads it at 0x92/0x93 and as it
// is heard: its sequence per tap mode, its clock (one step per channel
// period, only while the channel is on in noise mode with the noise enable
// set), and the reset.
#include <gtest/gtest.h>

#include <vector>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "sound_fixture.h"

namespace {

// Frequency 0x700: a period of 256 cycles, one step per line.
constexpr int ONE_STEP_PER_LINE = 0x700;
constexpr uint8_t NOISE_PLAYING = SND_CH4_ON | SND_CH4_NOISE;

class NoiseTest : public SoundTest {
 protected:
  static void set_frequency(int f) {
    out(port::SND_CH4_PITCH_L, f & 0xFF);
    out(port::SND_CH4_PITCH_H, f >> 8);
  }
  static int read_register(int line) {
    machine().scanline = line;
    return cpu_readport(machine(), port::SND_RANDOM_L) | cpu_readport(machine(), port::SND_RANDOM_H) << 8;
  }
  // The register read once per line for n lines, frames finished on the way.
  static std::vector<int> read_lines(int n) {
    std::vector<int> values;
    int line = 1;
    for (int i = 0; i < n; ++i) {
      if (line == WS_LINES_PER_FRAME) {
        frame();
        line = 0;
      }
      values.push_back(read_register(line++));
    }
    return values;
  }
};

struct ModeCase {
  int mode;
  int tap;     // the second tap, with bit 7
  int period;  // steps until the sequence repeats
};

class NoiseModeTest : public NoiseTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(NoiseModeTest, SequenceFromAResetFollowsTheTapsAndRepeatsAfterItsLength) {
  const ModeCase& k = GetParam();
  set_frequency(ONE_STEP_PER_LINE);
  out(port::SND_CTRL, NOISE_PLAYING);
  out(port::SND_NOISE, SND_NOISE_ENABLE | SND_NOISE_RESET | k.mode);
  EXPECT_EQ(read_register(0), 0) << "the reset clears the register at once";

  // The longest run into a mode's cycle is 7 steps (mode 3, 5).
  constexpr int LEAD_IN = 8;
  const std::vector<int> values = read_lines(LEAD_IN + k.period + 1);
  // Each step shifts in 1 - (bit 7 XOR the tap): after a reset 1, 3, 7, ...
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 3);
  EXPECT_EQ(values[2], 7);
  int previous = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const int feedback = 1 - (((previous >> 7) ^ (previous >> k.tap)) & 1);
    ASSERT_EQ(values[i], ((previous << 1) | feedback) & 0x7FFF) << "step " << i + 1;
    previous = values[i];
  }
  // Once in its cycle the sequence repeats after exactly its length.
  const int first = values[LEAD_IN - 1];
  for (int d = 1; d < k.period; ++d) ASSERT_NE(values[LEAD_IN - 1 + d], first) << "after " << d;
  EXPECT_EQ(values[LEAD_IN - 1 + k.period], first);
}

// The lengths WSHWTest checks on the console.
INSTANTIATE_TEST_SUITE_P(Modes, NoiseModeTest,
                         ::testing::Values(ModeCase{0, 14, 32767}, ModeCase{1, 10, 1953},
                                           ModeCase{2, 13, 254}, ModeCase{3, 4, 217},
                                           ModeCase{4, 8, 73}, ModeCase{5, 6, 63},
                                           ModeCase{6, 9, 42}, ModeCase{7, 11, 28}));

struct ClockCase {
  int frequency;
  int lines;
  int steps;
};

class NoiseClockTest : public NoiseTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(NoiseClockTest, StepsOncePerChannelPeriod) {
  const ClockCase& k = GetParam();
  set_frequency(k.frequency);
  out(port::SND_CTRL, NOISE_PLAYING);
  out(port::SND_NOISE, SND_NOISE_ENABLE | SND_NOISE_RESET | 7);
  uint32_t expected = 0;
  for (int i = 0; i < k.steps; ++i) expected = noise_next(expected, 7);
  EXPECT_EQ(read_register(k.lines), int(expected));
}

// 2048 - f cycles a step: 512 (two lines, as WSHWTest uses), 2048, and one
// cycle at f = 0x7FF.
INSTANTIATE_TEST_SUITE_P(Periods, NoiseClockTest,
                         ::testing::Values(ClockCase{0x600, 1, 0}, ClockCase{0x600, 2, 1},
                                           ClockCase{0x600, 9, 4}, ClockCase{0x000, 7, 0},
                                           ClockCase{0x000, 8, 1}, ClockCase{0x7FF, 3, 768}));

struct GateCase {
  uint8_t control;
  uint8_t noise;
  bool steps;
};

class NoiseGateTest : public NoiseTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(NoiseGateTest, RunsOnlyOnInNoiseModeWithTheEnableSet) {
  const GateCase& k = GetParam();
  set_frequency(ONE_STEP_PER_LINE);
  out(port::SND_NOISE, SND_NOISE_RESET | k.noise);
  out(port::SND_CTRL, k.control);
  EXPECT_EQ(read_register(5) != 0, k.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Control, NoiseGateTest,
    ::testing::Values(GateCase{NOISE_PLAYING, SND_NOISE_ENABLE, true},
                      GateCase{NOISE_PLAYING, 0, false},
                      GateCase{SND_CH4_ON, SND_NOISE_ENABLE, false},
                      GateCase{SND_CH4_NOISE, SND_NOISE_ENABLE, false},
                      GateCase{SND_CH1_ON | SND_CH2_ON | SND_CH3_ON, SND_NOISE_ENABLE, false}));

TEST_F(NoiseTest, TheResetBitReadsBackZeroAndTheRestAsWritten) {
  out(port::SND_NOISE, 0xFF);
  EXPECT_EQ(cpu_readport(machine(), port::SND_NOISE), 0x17);
}

TEST_F(NoiseTest, TheLastBitShiftedInIsHeardAsFifteenOrZero) {
  set_frequency(0x7F0);  // a step every 16 cycles, several per sample
  out(port::SND_CH4_VOL, 0x21);
  out(port::SND_CTRL, NOISE_PLAYING);
  out(port::SND_NOISE, SND_NOISE_ENABLE | SND_NOISE_RESET);
  const std::vector<StereoSum> played = sums();
  int high = 0;
  for (const StereoSum& s : played) {
    ASSERT_TRUE(s == (StereoSum{0, 0}) || s == (StereoSum{15, 30})) << s[0] << " " << s[1];
    high += s[0] != 0;
  }
  EXPECT_GT(high, static_cast<int>(played.size()) / 3);
  EXPECT_LT(high, static_cast<int>(played.size()) * 2 / 3);
}

}  // namespace
