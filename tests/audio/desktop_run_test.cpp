// A desktop run with SDL's dummy drivers: the audio callback thread plays the
// tone cartridge for three seconds while the frame loop runs on the real
// clock (which follows the sound device), and the run ends with the sound
// report on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "wav_file.h"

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
  // 150 frames at 75 per second are two seconds of sound, all of it kept.
  EXPECT_EQ(wav.left.size(), 150u * 588u);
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
