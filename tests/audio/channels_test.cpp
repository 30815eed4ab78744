// The wave and voice channels as the console sums them, and the catch-up
// rules that decide which settings each stretch of a frame uses.
#include <gtest/gtest.h>

#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "sound_fixture.h"

namespace {

// Scanline -> sample position: a sample every 10240 / 147 cycles (44100 Hz
// on the 3.072 MHz clock) from the frame's first cycle, so lines 40, 70, 79,
// 80 and 120 of 256 cycles start at these (line 40: 10240 cycles, exactly
// 147 samples).
constexpr int POS_LINE_40 = 147;
constexpr int POS_LINE_70 = 258;
constexpr int POS_LINE_79 = 291;
constexpr int POS_LINE_80 = 294;
constexpr int POS_LINE_120 = 441;

// A channel adds sample x volume: nibble 15 at volume 1 is 15, nibble 0 is 0.
constexpr int WAVE_HIGH = 15;
constexpr int WAVE_LOW = 0;

class ChannelTest : public SoundTest {};

struct ClockCase {
  int frequency;
  int samples;
  int index;
  uint32_t phase;
};

class WaveClockTest : public SoundTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(WaveClockTest, WalksTheWaveAtThreeMegahertzOverTwoThousandFortyEightMinusF) {
  const ClockCase& k = GetParam();
  out(port::SND_CH1_PITCH_L, k.frequency & 0xFF);
  out(port::SND_CH1_PITCH_H, k.frequency >> 8);
  out(port::SND_CH1_VOL, 0x11);
  out(port::SND_CTRL, SND_CH1_ON);
  render_update_sound(machine(), 0, 1, k.samples);
  EXPECT_EQ(machine().sound.state.wave_index[0], k.index);
  EXPECT_EQ(machine().sound.state.wave_phase[0], k.phase);
}

// A step every 2048 - f cycles, a sample every 3072000 / 44100 cycles:
// 15000 phase units per sample at f = 0, 30720000 (69 or 70 whole steps) at
// f = 0x7FF and 30000 at f = 0x400. 147 samples are exactly 10240 cycles:
// 10240 steps at f = 0x7FF, 10 at f = 0x400.
INSTANTIATE_TEST_SUITE_P(Steps, WaveClockTest,
                         ::testing::Values(ClockCase{0, 1, 0, 15000}, ClockCase{0, 585, 19, 396000},
                                           ClockCase{0x7FF, 1, 5, 291000},
                                           ClockCase{0x7FF, 2, 11, 141000},
                                           ClockCase{0x7FF, 147, 0, 0},
                                           ClockCase{0x400, 147, 10, 0}));

TEST_F(ChannelTest, FramesMake44100SamplesForEverySecondOfTheConsolesClock) {
  // The highest note, a step every cycle, shows that the waves keep to the
  // cycle clock across frames.
  out(port::SND_CH1_PITCH_L, 0xFF);
  out(port::SND_CH1_PITCH_H, 0x07);
  out(port::SND_CH1_VOL, 0x11);
  out(port::SND_CTRL, SND_CH1_ON);
  // 4000 frames of 40704 cycles at 3.072 MHz are exactly 53 seconds; every
  // 40 frames (1628160 cycles) are 23373 samples, and the sample grid is
  // back where it started.
  size_t made = 0;
  for (int f = 1; f <= 4000; ++f) {
    const size_t n = frame().size();
    ASSERT_TRUE(n == 584 || n == 585) << "frame " << f << ": " << n;
    made += n;
    if (f % 40 == 0) {
      ASSERT_EQ(made, f / 40 * 23373u) << "after frame " << f;
      ASSERT_EQ(machine().sound.state.sound_first_sample, 0) << "after frame " << f;
      // 1628160 steps since the last such frame: the wave where it was.
      ASSERT_EQ(machine().sound.state.wave_index[0], 0) << "after frame " << f;
      ASSERT_EQ(machine().sound.state.wave_phase[0], 0u) << "after frame " << f;
    }
  }
  EXPECT_EQ(made, 53u * 44100);
}

TEST_F(ChannelTest, LowestFrequencyPlaysAFullWaveEvery940Point8Samples) {
  // First half of the wave at 15, second half at 0.
  set_wave(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  out(port::SND_CH1_VOL, 0x21);
  out(port::SND_CTRL, SND_CH1_ON);
  std::vector<StereoSum> played;
  for (int i = 0; i < 4; ++i) {
    const auto f = sums();
    played.insert(played.end(), f.begin(), f.end());
  }
  // 16 steps of 2048 cycles are 470.4 samples: half-wave edges at 470.4,
  // 940.8, 1411.2 and 1881.6 samples, the frames following each other on
  // one sample grid. The sample is taken before the step, so each edge
  // shows on the next whole sample.
  std::vector<int> edges;
  for (size_t i = 1; i < played.size(); ++i) {
    if ((played[i][0] > 0) != (played[i - 1][0] > 0)) edges.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(edges, (std::vector<int>{471, 941, 1412, 1882}));
  EXPECT_EQ(played[0], (StereoSum{WAVE_HIGH, 2 * WAVE_HIGH}));
  EXPECT_EQ(played[471], (StereoSum{WAVE_LOW, 2 * WAVE_LOW}));
}

TEST_F(ChannelTest, VoiceHoldsEachSampleUntilTheNextAtItsVolumePerSide) {
  // Voice mode plays even with channel 2's on bit clear.
  out(port::SND_CTRL, SND_CH2_VOICE);
  struct Write {
    int line, from;
    uint8_t value;
    uint8_t volumes;  // port 0x94: left in bits 2-3, right in bits 0-1
    StereoSum level;
  };
  // WSHWTest: with 0x94 = 0x0F a byte of 0x11 sums to exactly 0x11.
  const Write writes[] = {{0, 0, 0x11, 0x0F, {0x11, 0x11}},
                          {40, POS_LINE_40, 0xFF, 0x0E, {0xFF, 0x7F}},
                          {80, POS_LINE_80, 0xFF, 0x0D, {0xFF, 0x3F}},
                          {120, POS_LINE_120, 0x80, 0x03, {0, 0x80}}};
  for (const Write& w : writes) {
    out(port::SND_VOICE_CTRL, w.volumes, w.line);
    out(port::SND_CH2_VOL, w.value, w.line);
  }
  const auto played = sums();
  for (size_t k = 0; k < std::size(writes); ++k) {
    const int to = k + 1 < std::size(writes) ? writes[k + 1].from : static_cast<int>(played.size());
    for (int i = writes[k].from; i < to; ++i) {
      ASSERT_EQ(played[i], writes[k].level) << "sample " << i << " after writing " << int(writes[k].value);
    }
  }
}

TEST_F(ChannelTest, AChannelSwitchedOnLateDoesNotBackFill) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0x11);
  out(port::SND_CTRL, SND_CH1_ON, 79);
  const auto played = sums();
  for (int i = 0; i < POS_LINE_79; ++i) ASSERT_EQ(played[i], (StereoSum{0, 0})) << i;
  for (size_t i = POS_LINE_79; i < played.size(); ++i) {
    ASSERT_EQ(played[i], (StereoSum{WAVE_HIGH, WAVE_HIGH})) << i;
  }
  // The wave only moved while on: the first frame's 585 samples less 291,
  // 294 samples at 15000, exactly 10 steps.
  EXPECT_EQ(played.size(), 585u);
  EXPECT_EQ(machine().sound.state.wave_index[0], 10);
  EXPECT_EQ(machine().sound.state.wave_phase[0], 0u);
}

TEST_F(ChannelTest, NewWaveRamIsHeardFromTheLastCatchUpPoint) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0x01);
  out(port::SND_CTRL, SND_CH1_ON);
  out(port::SND_CH1_VOL, 0x01, 40);  // catches channel 1 up to sample 147
  // A memory write catches nothing up, even made as late as line 70.
  fill_wave(0, 0x00);
  const auto played = sums();
  for (int i = 0; i < POS_LINE_40; ++i) ASSERT_EQ(played[i][0], WAVE_HIGH) << i;
  for (size_t i = POS_LINE_40; i < played.size(); ++i) ASSERT_EQ(played[i][0], WAVE_LOW) << i;
}

TEST_F(ChannelTest, ANewWaveBaseIsHeardFromItsWrite) {
  fill_wave(0, 0xFF);
  machine().ws.ioPorts[port::SND_WAVE_BASE] = 1;
  fill_wave(0, 0x00);
  machine().ws.ioPorts[port::SND_WAVE_BASE] = 0;
  out(port::SND_CH1_VOL, 0x01);
  out(port::SND_CTRL, SND_CH1_ON);
  out(port::SND_CH1_VOL, 0x01, 40);
  out(port::SND_WAVE_BASE, 1, 70);
  const auto played = sums();
  for (int i = 0; i < POS_LINE_70; ++i) ASSERT_EQ(played[i][0], WAVE_HIGH) << i;
  for (size_t i = POS_LINE_70; i < played.size(); ++i) ASSERT_EQ(played[i][0], WAVE_LOW) << i;
}

struct CatchUpCase {
  uint8_t port;
  uint8_t channels;  // bit c: source c is brought up to the write
};

class CatchUpTest : public SoundTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, AWriteBringsOnlyTheChannelsItAffectsUpToItsScanline) {
  const CatchUpCase& k = GetParam();
  out(k.port, 0, 80);
  for (int c = 0; c < SOUND_SOURCES; ++c) {
    EXPECT_EQ(machine().sound.halSnd.chanPos[c], (k.channels >> c & 1) ? POS_LINE_80 : 0)
        << "source " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CatchUpTest,
    ::testing::Values(
        CatchUpCase{port::SND_CH1_PITCH_L, 0b0001}, CatchUpCase{port::SND_CH1_PITCH_H, 0b0001},
        CatchUpCase{port::SND_CH1_VOL, 0b0001}, CatchUpCase{port::SND_CH2_PITCH_L, 0b0010},
        CatchUpCase{port::SND_CH2_PITCH_H, 0b0010}, CatchUpCase{port::SND_CH2_VOL, 0b0010},
        CatchUpCase{port::SND_CH3_PITCH_L, 0b0100}, CatchUpCase{port::SND_CH3_PITCH_H, 0b0100},
        CatchUpCase{port::SND_CH3_VOL, 0b0100}, CatchUpCase{port::SND_SWEEP_VALUE, 0b0100},
        CatchUpCase{port::SND_SWEEP_TIME, 0b0100}, CatchUpCase{port::SND_CH4_PITCH_L, 0b1000},
        CatchUpCase{port::SND_CH4_PITCH_H, 0b1000}, CatchUpCase{port::SND_CH4_VOL, 0b1000},
        CatchUpCase{port::SND_NOISE, 0b1000}, CatchUpCase{port::SND_CTRL, 0b1111},
        CatchUpCase{port::SND_VOICE_CTRL, 0b0010}, CatchUpCase{port::SND_TEST, 0b0100},
        CatchUpCase{port::SND_OUTPUT, 0b11111}, CatchUpCase{port::HYPER_CTRL_LO, 0b10000},
        CatchUpCase{port::HYPER_CTRL_HI, 0b10000}, CatchUpCase{port::SND_WAVE_BASE, 0b1111},
        CatchUpCase{port::SND_RANDOM_L, 0}, CatchUpCase{port::SND_SPEAKER_VOL, 0b11111}));

TEST(PhaseDivision, ReciprocalMatchesDivisionOverTheWholeRange) {
  // Every value the accumulator can reach: a phase below 441000 plus a step
  // of at most 30720000.
  for (uint32_t p = 0; p < WAVE_PHASE_ONE + WAVE_CLOCK_SCALED; ++p) {
    if (phase_quotient(p) != p / WAVE_PHASE_ONE) FAIL() << "differs at " << p;
  }
}

TEST_F(ChannelTest, TheTestPortsShowTheChannelsSumsNow) {
  const auto sum = [](uint8_t low) { return cpu_readport(machine(), low) | cpu_readport(machine(), low + 1) << 8; };
  // WSHWTest: a voice byte of 0x11 at full voice volume sums to exactly 0x11.
  out(port::SND_VOICE_CTRL, 0x0F);
  out(port::SND_CH2_VOL, 0x11);
  out(port::SND_CTRL, SND_CH2_VOICE);
  EXPECT_EQ(sum(port::SND_SUM_LEFT_L), 0x11);
  EXPECT_EQ(sum(port::SND_SUM_RIGHT_L), 0x11);
  EXPECT_EQ(sum(port::SND_SUM_MONO_L), 0x22);
  // Channel 1 at step 15 with volumes 1 (left) and 2 (right) added, at line 50.
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0x21);
  out(port::SND_CTRL, SND_CH1_ON | SND_CH2_VOICE, 50);
  EXPECT_EQ(sum(port::SND_SUM_LEFT_L), 0x11 + 15);
  EXPECT_EQ(sum(port::SND_SUM_RIGHT_L), 0x11 + 30);
  EXPECT_EQ(sum(port::SND_SUM_MONO_L), 0x22 + 45);
  // Off channels add nothing.
  out(port::SND_CTRL, 0, 60);
  EXPECT_EQ(sum(port::SND_SUM_MONO_L), 0);
}

TEST_F(ChannelTest, OutputControlAlwaysReadsBitSevenSet) {
  out(port::SND_OUTPUT, 0x0F);
  EXPECT_EQ(cpu_readport(machine(), port::SND_OUTPUT), 0x8F);
}

}  // namespace
