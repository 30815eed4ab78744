// The wave, voice and noise channels as heard at the ring's output, and the
// catch-up rules that decide which settings each stretch of a frame uses.
#include <gtest/gtest.h>

#include "kest/audio/sound.h"
#include "kest/audio/wave.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "sound_fixture.h"

namespace {

// Scanline -> sample position: lines 40, 70, 79, 80, 100, 120 start at these.
constexpr int POS_LINE_40 = 148;
constexpr int POS_LINE_70 = 260;
constexpr int POS_LINE_79 = 294;
constexpr int POS_LINE_80 = 297;
constexpr int POS_LINE_120 = 446;

constexpr int WAVE_HIGH = 7 * 120;   // nibble 15 at volume 1
constexpr int WAVE_LOW = -8 * 120;   // nibble 0 at volume 1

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

// 15000 phase units per sample at f = 0, 30720000 (69 or 70 whole steps) at
// f = 0x7FF, 30000 at f = 0x400; a whole frame at f = 0 is exactly 20 steps.
INSTANTIATE_TEST_SUITE_P(Steps, WaveClockTest,
                         ::testing::Values(ClockCase{0, 1, 0, 15000}, ClockCase{0, 588, 20, 0},
                                           ClockCase{0x7FF, 1, 5, 291000},
                                           ClockCase{0x7FF, 2, 11, 141000},
                                           ClockCase{0x7FF, 588, 0, 0},
                                           ClockCase{0x400, 147, 10, 0}));

TEST_F(ChannelTest, LowestFrequencyPlaysAFullWaveEvery940Point8Samples) {
  // First half of the wave at +7, second half at -8.
  set_wave(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  out(port::SND_CH1_VOL, 0x21);
  out(port::SND_CTRL, SND_CH1_ON);
  std::vector<StereoFrame> played;
  for (int i = 0; i < 4; ++i) {
    const auto f = frame();
    played.insert(played.end(), f.begin(), f.end());
  }
  // Half-wave edges at 470.4, 940.8, 1411.2 and 1881.6 samples: the sample
  // is taken before the step, so each edge shows on the next whole sample.
  std::vector<int> edges;
  for (size_t i = 1; i < played.size(); ++i) {
    if ((played[i][0] > 0) != (played[i - 1][0] > 0)) edges.push_back(static_cast<int>(i));
  }
  EXPECT_EQ(edges, (std::vector<int>{471, 941, 1412, 1882}));
  EXPECT_EQ(played[0], (StereoFrame{WAVE_HIGH, 2 * WAVE_HIGH}));
  EXPECT_EQ(played[471], (StereoFrame{WAVE_LOW, 2 * WAVE_LOW}));
}

TEST_F(ChannelTest, VoiceHoldsEachSampleUntilTheNextOnBothSidesWithoutVolume) {
  out(port::SND_CTRL, SND_CH2_ON | SND_CH2_VOICE);
  struct Write {
    int line, from;
    uint8_t value;
    int16_t level;
  };
  const Write writes[] = {{0, 0, 0x00, -16256},
                          {40, POS_LINE_40, 0x7F, 0},
                          {80, POS_LINE_80, 0xFF, 16384},
                          {120, POS_LINE_120, 0x80, 128}};
  for (const Write& w : writes) out(port::SND_CH2_VOL, w.value, w.line);
  const auto played = frame();
  for (size_t k = 0; k < std::size(writes); ++k) {
    const int to = k + 1 < std::size(writes) ? writes[k + 1].from : SAMPLES_PER_FRAME;
    for (int i = writes[k].from; i < to; ++i) {
      ASSERT_EQ(played[i], (StereoFrame{writes[k].level, writes[k].level}))
          << "sample " << i << " after writing " << int(writes[k].value);
    }
  }
}

struct NoiseCase {
  uint8_t control;
  int firstHigh;  // the sample where the level first turns to 1
};

class NoiseResetTest : public SoundTest, public ::testing::WithParamInterface<NoiseCase> {};

TEST_P(NoiseResetTest, RestartsFromTheSeedWithLevelZero) {
  const NoiseCase& k = GetParam();
  out(port::SND_NOISE, k.control);
  out(port::SND_CH4_VOL, 0x21);
  out(port::SND_CTRL, SND_CH4_ON | SND_CH4_NOISE);
  const auto first = frame();
  // The seed 0x51F631E4 has bit 19 clear: its first step keeps level 0, the
  // second brings a 1 out.
  for (int i = 0; i < k.firstHigh; ++i) ASSERT_EQ(first[i], (StereoFrame{-500, -1000})) << i;
  EXPECT_EQ(first[k.firstHigh], (StereoFrame{500, 1000}));

  // A reset later on, after the generator has run, gives the same frame again.
  frames(3);
  out(port::SND_NOISE, k.control);
  EXPECT_EQ(frame(), first);
}

// Rate 0 steps the generator every 14.7 samples, rate 7 every 6.7.
INSTANTIATE_TEST_SUITE_P(Rates, NoiseResetTest,
                         ::testing::Values(NoiseCase{SND_NOISE_RESET, 29},
                                           NoiseCase{SND_NOISE_RESET | 7, 13}));

TEST_F(ChannelTest, NoiseWithoutAResetPlaysAConstantLowLevel) {
  // The register starts at 0 and shifting keeps it there.
  out(port::SND_CH4_VOL, 0x31);
  out(port::SND_CTRL, SND_CH4_ON | SND_CH4_NOISE);
  const auto played = frames(3);
  for (const StereoFrame& s : played) ASSERT_EQ(s, (StereoFrame{-500, -1500}));
}

TEST_F(ChannelTest, AChannelSwitchedOnLateDoesNotBackFill) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0x11);
  out(port::SND_CTRL, SND_CH1_ON, 79);
  const auto played = frame();
  for (int i = 0; i < POS_LINE_79; ++i) ASSERT_EQ(played[i], (StereoFrame{0, 0})) << i;
  for (int i = POS_LINE_79; i < SAMPLES_PER_FRAME; ++i) {
    ASSERT_EQ(played[i], (StereoFrame{WAVE_HIGH, WAVE_HIGH})) << i;
  }
  // The wave only moved while on: 294 samples at 15000 are exactly 10 steps.
  EXPECT_EQ(pWS->wave_index[0], 10);
  EXPECT_EQ(pWS->wave_phase[0], 0u);
}

enum class WaveChange { RamBytes, WaveBase };

class WaveChangeTest : public SoundTest, public ::testing::WithParamInterface<WaveChange> {};

TEST_P(WaveChangeTest, NewWaveIsHeardFromTheLastCatchUpPoint) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0x01);
  out(port::SND_CTRL, SND_CH1_ON);
  out(port::SND_CH1_VOL, 0x01, 40);  // catches channel 1 up to sample 148
  // Neither change catches anything up, even made as late as line 70.
  if (GetParam() == WaveChange::RamBytes) {
    fill_wave(0, 0x00);
  } else {
    pWS->ioPorts[port::SND_WAVE_BASE] = 1;
    fill_wave(0, 0x00);
    pWS->ioPorts[port::SND_WAVE_BASE] = 0;
    out(port::SND_WAVE_BASE, 1, 70);
  }
  const auto played = frame();
  for (int i = 0; i < POS_LINE_40; ++i) ASSERT_EQ(played[i][0], WAVE_HIGH) << i;
  for (int i = POS_LINE_40; i < SAMPLES_PER_FRAME; ++i) ASSERT_EQ(played[i][0], WAVE_LOW) << i;
  static_assert(POS_LINE_70 > POS_LINE_40);
}

INSTANTIATE_TEST_SUITE_P(Changes, WaveChangeTest,
                         ::testing::Values(WaveChange::RamBytes, WaveChange::WaveBase));

TEST_F(ChannelTest, ChannelsSumBeforeTheRingClampsThem) {
  // Voice at its top (16384) plus two wave channels at +7, volume 15 each
  // (12600 each) exceeds the 16-bit range on the left; the right side
  // (voice alone plus one channel at volume 1) stays inside it.
  fill_wave(0, 0xFF);
  fill_wave(2, 0xFF);
  out(port::SND_CH1_VOL, 0x1F);
  out(port::SND_CH3_VOL, 0x0F);
  out(port::SND_CH2_VOL, 0xFF);
  out(port::SND_CTRL, SND_CH1_ON | SND_CH2_ON | SND_CH3_ON | SND_CH2_VOICE);
  const auto played = frame();
  EXPECT_EQ(played[0], (StereoFrame{32766, 16384 + WAVE_HIGH}));
  EXPECT_EQ(played[587], (StereoFrame{32766, 16384 + WAVE_HIGH}));
}

struct CatchUpCase {
  uint8_t port;
  uint8_t channels;  // bit c: channel c + 1 is brought up to the write
};

class CatchUpTest : public SoundTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, AWriteBringsOnlyTheChannelsItAffectsUpToItsScanline) {
  const CatchUpCase& k = GetParam();
  out(k.port, 0, 80);
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    EXPECT_EQ(halSnd.chanPos[c], (k.channels >> c & 1) ? POS_LINE_80 : 0) << "channel " << c + 1;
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
        CatchUpCase{port::SND_VOICE_CTRL, 0b1111}, CatchUpCase{port::SDMA_CTRL, 0b1111},
        CatchUpCase{port::SND_WAVE_BASE, 0}, CatchUpCase{port::SND_OUTPUT, 0},
        CatchUpCase{port::SND_RANDOM_L, 0}, CatchUpCase{port::SND_RANDOM_H, 0}));

TEST(PhaseDivision, ReciprocalMatchesDivisionOverTheWholeRange) {
  // Every value the accumulator can reach: a phase below 441000 plus a step
  // of at most 30720000.
  for (uint32_t p = 0; p < WAVE_PHASE_ONE + WAVE_CLOCK_SCALED; ++p) {
    if (phase_quotient(p) != p / WAVE_PHASE_ONE) FAIL() << "differs at " << p;
  }
}

struct ReadCase {
  uint8_t port;
  uint8_t stored;
  uint8_t control;
  uint8_t read;
};

class RandomPortTest : public SoundTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RandomPortTest, ReadsMoveOnlyWhileChannelFourIsOn) {
  const ReadCase& k = GetParam();
  pWS->ioPorts[k.port] = k.stored;
  out(port::SND_CTRL, k.control);
  EXPECT_EQ(cpu_readport(k.port), k.read);
  EXPECT_EQ(pWS->ioPorts[k.port], k.read);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, RandomPortTest,
    ::testing::Values(ReadCase{port::SND_RANDOM_L, 0x10, SND_CH4_ON, 0x11},
                      ReadCase{port::SND_RANDOM_H, 0x10, SND_CH4_ON, 0x13},
                      ReadCase{port::SND_RANDOM_L, 0xFF, SND_CH4_ON, 0x00},
                      ReadCase{port::SND_RANDOM_H, 0xFE, SND_CH4_ON | SND_CH4_NOISE, 0x01},
                      ReadCase{port::SND_RANDOM_L, 0x10, SND_CH1_ON, 0x10},
                      ReadCase{port::SND_RANDOM_H, 0x10, 0, 0x10}));

TEST_F(ChannelTest, OutputControlAlwaysReadsBitSevenSet) {
  out(port::SND_OUTPUT, 0x0F);
  EXPECT_EQ(cpu_readport(port::SND_OUTPUT), 0x8F);
}

}  // namespace
