// The wave and voice channels as the console sums them, and the catch-up
// rules that decide which settings each stretch of a frame uses.
#include <gtest/gtest.h>

#include "kest/audio/sound.h"
#include "kest/audio/wave.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "sound_fixture.h"

namespace {

// Scanline -> sample position, 588 samples over 159 lines of 256 cycles:
// lines 40, 70, 79, 80 and 120 start at these.
constexpr int POS_LINE_40 = 147;
constexpr int POS_LINE_70 = 258;
constexpr int POS_LINE_79 = 292;
constexpr int POS_LINE_80 = 295;
constexpr int POS_LINE_120 = 443;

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
  render_update_sound(0, 1, k.samples);
  EXPECT_EQ(pWS->wave_index[0], k.index);
  EXPECT_EQ(pWS->wave_phase[0], k.phase);
}

// A step every 2048 - f cycles, 588 samples per 40704 cycles: 14906 phase
// units per sample at f = 0, 30528000 (69 or 70 whole steps) at f = 0x7FF,
// where a whole frame is exactly 40704 steps, and 29812 at f = 0x400.
INSTANTIATE_TEST_SUITE_P(Steps, WaveClockTest,
                         ::testing::Values(ClockCase{0, 1, 0, 14906}, ClockCase{0, 588, 19, 385728},
                                           ClockCase{0x7FF, 1, 5, 99000},
                                           ClockCase{0x7FF, 2, 10, 198000},
                                           ClockCase{0x7FF, 588, 0, 0},
                                           ClockCase{0x400, 147, 9, 413364}));

TEST_F(ChannelTest, LowestFrequencyPlaysAFullWaveEvery946Point7Samples) {
  // First half of the wave at 15, second half at 0.
  set_wave(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  out(port::SND_CH1_VOL, 0x21);
  out(port::SND_CTRL, SND_CH1_ON);
  std::vector<StereoSum> played;
  for (int i = 0; i < 4; ++i) {
    const auto f = sums();
    played.insert(played.end(), f.begin(), f.end());
  }
  // 16 steps of 2048 cycles are 473.4 samples: half-wave edges at 473.4,
  // 946.7, 1420.1 and 1893.5 samples. The sample is taken before the step,
  // so each edge shows on the next whole sample.
  std::vector<int> edges;
  for (size_t i = 1; i < played.size(); ++i) {
    if ((played[i][0] > 0) != (played[i - 1][0] > 0)) edges.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(edges, (std::vector<int>{474, 947, 1421, 1894}));
  EXPECT_EQ(played[0], (StereoSum{WAVE_HIGH, 2 * WAVE_HIGH}));
  EXPECT_EQ(played[474], (StereoSum{WAVE_LOW, 2 * WAVE_LOW}));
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
    const int to = k + 1 < std::size(writes) ? writes[k + 1].from : SAMPLES_PER_FRAME;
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
  for (int i = POS_LINE_79; i < SAMPLES_PER_FRAME; ++i) {
    ASSERT_EQ(played[i], (StereoSum{WAVE_HIGH, WAVE_HIGH})) << i;
  }
  // The wave only moved while on: 296 samples at 14906 are 10 steps and 2176.
  EXPECT_EQ(pWS->wave_index[0], 10);
  EXPECT_EQ(pWS->wave_phase[0], 2176u);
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
  for (int i = POS_LINE_40; i < SAMPLES_PER_FRAME; ++i) ASSERT_EQ(played[i][0], WAVE_LOW) << i;
}

TEST_F(ChannelTest, ANewWaveBaseIsHeardFromItsWrite) {
  fill_wave(0, 0xFF);
  pWS->ioPorts[port::SND_WAVE_BASE] = 1;
  fill_wave(0, 0x00);
  pWS->ioPorts[port::SND_WAVE_BASE] = 0;
  out(port::SND_CH1_VOL, 0x01);
  out(port::SND_CTRL, SND_CH1_ON);
  out(port::SND_CH1_VOL, 0x01, 40);
  out(port::SND_WAVE_BASE, 1, 70);
  const auto played = sums();
  for (int i = 0; i < POS_LINE_70; ++i) ASSERT_EQ(played[i][0], WAVE_HIGH) << i;
  for (int i = POS_LINE_70; i < SAMPLES_PER_FRAME; ++i) ASSERT_EQ(played[i][0], WAVE_LOW) << i;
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
    EXPECT_EQ(halSnd.chanPos[c], (k.channels >> c & 1) ? POS_LINE_80 : 0) << "source " << c;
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
  const auto sum = [](uint8_t low) { return cpu_readport(low) | cpu_readport(low + 1) << 8; };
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
  EXPECT_EQ(cpu_readport(port::SND_OUTPUT), 0x8F);
}

}  // namespace
