// A desktop run with SDL's dummy drivers: the audio callback thread plays the
// tone cartridge for three seconds while the frame loop runs on the real
// clock (which follows the sound device), and the run ends with the sound
// report on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/wav_file.h"
#include "support/files.h"
#include "support/process.h"

namespace {

TEST(DesktopSound, PlaysForSecondsAndReportsItsUnderruns) {
  TempDir dir;
  const RunResult r =
      run_kest({rom_path("tone.wsc"), "--frames", "225", "--wav", dir.file("desk.wav")},
               dir.path(), 60, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.err.find("running headless"), std::string::npos) << r.err;

  const std::regex report(
      R"(sound: (\d+) underruns \((\d+) after the first second\), (\d+) dropped frames, )"
      R"(average fill (\d+\.\d) ms \(at most (\d+\.\d) ms after the first second\)\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.err, m, report)) << r.err;
  const long underruns = std::stol(m[1]), settledUnderruns = std::stol(m[2]);
  EXPECT_LE(settledUnderruns, underruns);
  // The desktop clock follows the device, so the start-up catch-up drains
  // away: nothing is dropped and the ring stays far below 100 ms of lag.
  EXPECT_EQ(std::stol(m[3]), 0) << m[0];
  EXPECT_LT(std::stod(m[5]), 100.0) << m[0];
  // Printed for the record: the dummy driver's thread is paced by whole
  // milliseconds and asks for blocks a little faster than 44100 Hz.
  std::printf("%s", m[0].str().c_str());

  // The recording holds what the device played: the tone on the left, the
  // noise on the right, and whole silent blocks wherever the ring ran short.
  const WavFile wav = read_wav(dir.file("desk.wav"));
  ASSERT_TRUE(wav.valid) << wav.problem;
  const double seconds = wav.left.size() / 44100.0;
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 30.0);
  // Each side swings by about 15 x 15 x 24 = 5400 once the DC blocker has
  // settled (the start's step reaches 5400 from 0; the tone droops by about
  // 310 per half-wave, the noise wanders further).
  const Levels left = measure_levels(wav.left, 44100);
  const Levels right = measure_levels(wav.right, 44100);
  EXPECT_GT(left.highest - left.lowest, 5400);
  EXPECT_LT(left.highest - left.lowest, 5800);
  EXPECT_GT(right.highest - right.lowest, 5000);
  EXPECT_LT(right.highest - right.lowest, 11000);

  // The machine makes its samples at the device's 44100 Hz: the tone (32
  // steps of 256 cycles at 3.072 MHz) rises every 117.6 samples of device
  // time, 375 Hz, in every stretch the ring kept filled; a silent block
  // breaks a stretch but brings no rise of its own. (While the machine made
  // 588 samples a frame, 44377 Hz, the gaps were 118 or 119, 372.66 Hz, and
  // the desktop, whose clock follows the device, ran at 75.0 frames a second
  // instead of the console's 75.47.)
  const std::vector<size_t> rises = rising_edges(wav.left, 44100, 4000);
  ASSERT_GT(rises.size(), 100u);
  size_t toneGaps = 0, toneSamples = 0;
  for (size_t k = 1; k < rises.size(); ++k) {
    const size_t gap = rises[k] - rises[k - 1];
    if (gap == 117 || gap == 118) {
      ++toneGaps;
      toneSamples += gap;
    }
  }
  EXPECT_GT(toneGaps, (rises.size() - 1) * 9 / 10) << "rises not 117 or 118 samples apart";
  EXPECT_NEAR(double(toneSamples) / double(toneGaps), 32.0 * 256 * 44100 / 3072000, 0.02);
  // Printed for the record: the frame rate the run kept, 75.47 when the
  // host keeps up with the device.
  const std::regex fps(R"(Average FPS = (\d+\.\d+))");
  if (std::regex_search(r.out, m, fps)) std::printf("frames per second: %s\n", m[1].str().c_str());
}

// No sound card: SDL finds no device (an audio driver that does not exist
// stands for one), so the run says so once and goes on in silence; what the
// machine makes is still taken from the ring, recorded, and never counted as
// dropped.
TEST(DesktopSound, WithoutADeviceRunsSilentlyWithOneNoticeAndNothingDropped) {
  TempDir dir;
  const RunResult r =
      run_kest({rom_path("tone.wsc"), "--frames", "150", "--wav", dir.file("silent.wav")},
               dir.path(), 60, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-driver"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
  const std::string notice = "kest: no sound device (";
  ASSERT_NE(r.err.find(notice), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(notice), r.err.rfind(notice)) << r.err;
  // The notice and the sound report are all there is.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find(" 0 dropped frames"), std::string::npos) << r.err;

  const WavFile wav = read_wav(dir.file("silent.wav"));
  ASSERT_TRUE(wav.valid) << wav.problem;
  // 150 frames at 75.47 per second are 1.99 seconds of sound, all of it
  // kept: 87649 samples at 44100 Hz.
  EXPECT_EQ(wav.left.size(), 87649u);
  // The tone was recorded: 15 x 15 x 24 from bottom to top once settled.
  const Levels left = measure_levels(wav.left, 44100);
  EXPECT_GT(left.highest - left.lowest, 5400) << "the tone was recorded";
  EXPECT_LT(left.highest - left.lowest, 5800);
}

// With ALSA asked for on a machine without a card, the sound library's own
// complaints (several lines of "ALSA lib ...") stay off the terminal: the
// notice is the one line. Where a card exists the run plays as usual and
// there is nothing to check.
TEST(DesktopSound, TheSoundLibrarysOwnComplaintsStayOffTheTerminal) {
  TempDir dir;
  const RunResult r = run_kest({rom_path("tone.wsc"), "--frames", "20"}, dir.path(), 60,
                               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=alsa"});
  ASSERT_EQ(r.status, 0) << r.err;
  if (r.err.find("kest: no sound device (") == std::string::npos) GTEST_SKIP() << "a sound card answered";
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
}

}  // namespace
