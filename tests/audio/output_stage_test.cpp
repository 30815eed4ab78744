// The output stage as the device gets it: the headphone mix while the
// headphone output is on, else the speaker's mono output, DC blocked so that
// constant levels settle at 0, and headroom enough that no register setting
// reaches the clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "sound_fixture.h"

namespace {

constexpr uint8_t ALL_CHANNELS = SND_CH1_ON | SND_CH2_ON | SND_CH3_ON | SND_CH4_ON;

class OutputStageTest : public SoundTest {
 protected:
  static void headphones_on() { out(port::SND_OUTPUT, SND_OUTPUT_HEADPHONES | SND_OUTPUT_SPEAKER); }
  // The largest magnitude over n frames.
  static int peak(int n) {
    int p = 0;
    for (int f = 0; f < n; ++f) {
      for (const StereoFrame& s : frame()) p = std::max({p, std::abs(s[0]), std::abs(s[1])});
    }
    return p;
  }
  // Every source at its top: three wave channels at sample 15 and volume
  // 15, the voice at 0xFF at full volume, Hyper Voice at its largest sample.
  static void everything_at_the_top() {
    for (int c = 0; c < SOUND_CHANNELS; ++c) {
      fill_wave(c, 0xFF);
      out(port::SND_CH1_VOL + c, 0xFF);
    }
    out(port::SND_VOICE_CTRL, 0x0F);
    out(port::SND_CTRL, ALL_CHANNELS | SND_CH2_VOICE);
    colour_mode();
    out(port::HYPER_CTRL_LO, HYPER_ENABLE | 2 << HYPER_FORMAT_SHIFT);
    out(port::HYPER_CTRL_HI, 3 << HYPER_TARGET_SHIFT);
    hyper_voice_input(machine(), 0x7F, 0);
  }
};

TEST_F(OutputStageTest, AFullScaleFourChannelChordDoesNotClip) {
  // Square waves (15 and 0) on all four channels at volume 15 on both
  // sides, at the four notes of a chord.
  const int notes[] = {0x700, 0x740, 0x760, 0x780};
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    set_wave(c, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    out(port::SND_CH1_PITCH_L + 2 * c, notes[c] & 0xFF);
    out(port::SND_CH1_PITCH_H + 2 * c, notes[c] >> 8);
    out(port::SND_CH1_VOL + c, 0xFF);
  }
  headphones_on();
  out(port::SND_CTRL, ALL_CHANNELS);
  const int loudest = peak(150);
  EXPECT_LT(loudest, SOUND_CLAMP_LIMIT);
  // Four channels of 15 x 15 at scale 24 swing 21600 from bottom to top.
  EXPECT_GT(loudest, 10000);
}

TEST_F(OutputStageTest, TheWidestSwingOfEverySourceStaysInsideTheClamp) {
  // Settled at the top, then everything off in one write, and back: the
  // DC blocker's output swings by the whole span.
  everything_at_the_top();
  headphones_on();
  frames(150);
  out(port::SND_CTRL, 0);
  out(port::HYPER_CTRL_LO, 0);
  int lowest = 0;
  for (const StereoFrame& s : frame()) lowest = std::min<int>(lowest, s[0]);
  EXPECT_LT(lowest, -25000);
  EXPECT_GT(lowest, -SOUND_CLAMP_LIMIT);
  frames(150);
  // From the bottom (Hyper Voice at its lowest) to the top.
  out(port::HYPER_CTRL_LO, HYPER_ENABLE | 2 << HYPER_FORMAT_SHIFT);
  hyper_voice_input(machine(), 0x80, 0);
  frames(150);
  out(port::SND_CTRL, ALL_CHANNELS | SND_CH2_VOICE);
  hyper_voice_input(machine(), 0x7F, 0);
  int highest = 0;
  for (const StereoFrame& s : frame()) highest = std::max<int>(highest, s[0]);
  EXPECT_GT(highest, 25000);
  EXPECT_LT(highest, SOUND_CLAMP_LIMIT);
}

TEST_F(OutputStageTest, ConstantLevelsSettleAtExactlyZero) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0xFF);
  headphones_on();
  out(port::SND_CTRL, SND_CH1_ON);
  const std::vector<StereoFrame> first = frame();
  // The step is heard nearly whole, then decays.
  EXPECT_NEAR(first[0][0], 15 * 15 * 24, 11);
  EXPECT_EQ(first[0][1], first[0][0]);
  EXPECT_LT(first.back()[0], first[0][0]);
  const std::vector<StereoFrame> settled = frames(150);
  for (const StereoFrame& s : settled) ASSERT_EQ(s, (StereoFrame{0, 0}));
  // And back to silence from below.
  out(port::SND_CTRL, 0);
  for (const StereoFrame& s : frames(150)) ASSERT_EQ(s, (StereoFrame{0, 0}));
}

TEST_F(OutputStageTest, ASquareWaveHasNoDC) {
  set_wave(0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  out(port::SND_CH1_PITCH_L, 0x00);
  out(port::SND_CH1_PITCH_H, 0x07);  // 375 Hz
  out(port::SND_CH1_VOL, 0xFF);
  headphones_on();
  out(port::SND_CTRL, SND_CH1_ON);
  frames(75);
  double sum = 0;
  int n = 0;
  for (int f = 0; f < 75; ++f) {
    for (const StereoFrame& s : frame()) {
      sum += s[0];
      ++n;
    }
  }
  EXPECT_LT(std::abs(sum / n), 0.001 * 32768);
}

TEST_F(OutputStageTest, HeardFromTheWriteThatTurnsAnOutputOn) {
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, 0xFF);
  out(port::SND_CTRL, SND_CH1_ON);
  out(port::SND_OUTPUT, 0);
  for (const StereoFrame& s : frames(3)) ASSERT_EQ(s, (StereoFrame{0, 0}));
  // The speaker switched on at line 80, cycle 20480: heard from the first
  // sample at or after it, 294 (sample i of this frame lies at cycle
  // (256 + 10240 i) / 147).
  out(port::SND_OUTPUT, SND_OUTPUT_SPEAKER | 0x06, 80);
  const std::vector<StereoFrame> played = frame();
  for (int i = 0; i < 294; ++i) ASSERT_EQ(played[i], (StereoFrame{0, 0})) << i;
  EXPECT_NE(played[294][0], 0);
  EXPECT_EQ(played[294][0], played[294][1]);
}

// One output setting and the level it plays a constant channel 1 at
// (sample 15 at the volume byte given), before the DC blocker takes it away.
struct OutputCase {
  const char* name;
  uint8_t volume;   // channel 1: left nibble low, right nibble high
  uint8_t output;   // port 0x91
  uint8_t speaker;  // port 0x9E
  int left, right;
};

class HeardOutputTest : public SoundTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(HeardOutputTest, PlaysTheLevelOfTheOutputThatIsOn) {
  const OutputCase& k = GetParam();
  fill_wave(0, 0xFF);
  out(port::SND_CH1_VOL, k.volume);
  out(port::SND_SPEAKER_VOL, k.speaker);
  out(port::SND_OUTPUT, k.output);
  out(port::SND_CTRL, SND_CH1_ON);
  const StereoFrame first = frame()[0];
  // The blocker's first step takes 1/1024 of the level.
  EXPECT_NEAR(first[0], k.left, k.left / 512 + 2);
  EXPECT_NEAR(first[1], k.right, k.right / 512 + 2);
}

constexpr uint8_t SPEAKER_X1 = SND_OUTPUT_SPEAKER | 3 << SND_OUTPUT_SPEAKER_SHIFT_SHIFT;
constexpr uint8_t SPEAKER_X2 = SND_OUTPUT_SPEAKER | 2 << SND_OUTPUT_SPEAKER_SHIFT_SHIFT;
constexpr uint8_t SPEAKER_X4 = SND_OUTPUT_SPEAKER | 1 << SND_OUTPUT_SPEAKER_SHIFT_SHIFT;
constexpr uint8_t SPEAKER_X8 = SND_OUTPUT_SPEAKER;

// Headphones: each side's sum (15 x 15) x 24. Speaker: the mono sum
// (left + right) shifted right by 3 - 0, held at 255, x 32 per volume step,
// the same on both sides.
INSTANTIATE_TEST_SUITE_P(
    Outputs, HeardOutputTest,
    ::testing::Values(
        OutputCase{"headphones", 0x0F, SND_OUTPUT_HEADPHONES, 3, 5400, 0},
        OutputCase{"headphones_over_the_speaker", 0x0F, SND_OUTPUT_HEADPHONES | SPEAKER_X8, 3, 5400, 0},
        OutputCase{"speaker_mono_of_one_side", 0x0F, SPEAKER_X1, 3, 28 * 96, 28 * 96},
        OutputCase{"speaker_x1_as_loud_as_headphones", 0xFF, SPEAKER_X1, 3, 56 * 96, 56 * 96},
        OutputCase{"speaker_x2", 0xFF, SPEAKER_X2, 3, 112 * 96, 112 * 96},
        OutputCase{"speaker_x4", 0xFF, SPEAKER_X4, 3, 225 * 96, 225 * 96},
        OutputCase{"speaker_x8_held_at_255", 0xFF, SPEAKER_X8, 3, 255 * 96, 255 * 96},
        OutputCase{"speaker_volume_2", 0xFF, SPEAKER_X1, 2, 56 * 64, 56 * 64},
        OutputCase{"speaker_volume_1", 0xFF, SPEAKER_X1, 1, 56 * 32, 56 * 32},
        OutputCase{"speaker_volume_0", 0xFF, SPEAKER_X1, 0, 0, 0},
        OutputCase{"speaker_shift_bits_without_the_speaker", 0xFF, 0x06, 3, 0, 0},
        OutputCase{"neither", 0xFF, 0x00, 3, 0, 0}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST_F(OutputStageTest, TheSpeakerHearsNoHyperVoiceAndItsLoudestDoesNotClip) {
  everything_at_the_top();
  out(port::SND_OUTPUT, SPEAKER_X8);
  frames(150);
  // Off in one write: the blocker swings by the speaker's whole span,
  // 255 x 96, Hyper Voice (still at its top) having no part in it.
  out(port::SND_CTRL, 0);
  int lowest = 0;
  for (const StereoFrame& s : frame()) lowest = std::min<int>(lowest, s[0]);
  EXPECT_LT(lowest, -24000);
  EXPECT_GT(lowest, -255 * 96 - 1);
  for (const StereoFrame& s : frames(150)) ASSERT_EQ(s, (StereoFrame{0, 0}));
}

struct MaskCase {
  uint8_t port;
  uint8_t written;
  uint8_t read;
};

class SoundPortMaskTest : public SoundTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(SoundPortMaskTest, KeepsTheBitsTheConsoleKeeps) {
  const MaskCase& k = GetParam();
  out(k.port, k.written);
  EXPECT_EQ(cpu_readport(machine(), k.port), k.read);
}

// WSHWTest's read-back masks (0x91: bit 7 is the headphone jack, plugged;
// 0x92/0x93 read the noise register, cleared by the reset bit here).
INSTANTIATE_TEST_SUITE_P(
    Ports, SoundPortMaskTest,
    ::testing::Values(MaskCase{0x80, 0xFF, 0xFF}, MaskCase{0x81, 0xFF, 0x07},
                      MaskCase{0x83, 0xFF, 0x07}, MaskCase{0x85, 0xFF, 0x07},
                      MaskCase{0x87, 0xFF, 0x07}, MaskCase{0x89, 0xFF, 0xFF},
                      MaskCase{0x8C, 0xFF, 0xFF}, MaskCase{0x8D, 0xFF, 0x1F},
                      MaskCase{0x8E, 0xFF, 0x17}, MaskCase{0x8F, 0xFF, 0xFF},
                      MaskCase{0x90, 0xFF, 0xEF}, MaskCase{0x91, 0xFF, 0x8F},
                      MaskCase{0x91, 0x00, 0x80}, MaskCase{0x92, 0xFF, 0x00},
                      MaskCase{0x93, 0xFF, 0x00}, MaskCase{0x94, 0xFF, 0x0F},
                      MaskCase{0x95, 0xFF, 0xFF}, MaskCase{0x96, 0xFF, 0x00},
                      MaskCase{0x9B, 0xFF, 0x00}, MaskCase{0x9D, 0xFF, 0x00},
                      MaskCase{0x9E, 0xFF, 0x03}, MaskCase{0x9F, 0xFF, 0x00}));

}  // namespace
