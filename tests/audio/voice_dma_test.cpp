// End to end through the real binary: the voice cartridge lets the sound DMA
// feed a ramp of 256 bytes into channel 2, one per scanline; the recording
// shows each byte as a voice level, held until the next one arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "wav_file.h"

namespace {

constexpr int RAMP_BYTES = 256;
constexpr int LAST_LINE = 158;

struct LevelRun {
  int16_t level;
  size_t start, length;
};

std::vector<LevelRun> runs_of(const std::vector<int16_t>& s) {
  std::vector<LevelRun> runs;
  for (size_t i = 0; i < s.size(); ++i) {
    if (runs.empty() || runs.back().level != s[i]) {
      runs.push_back({s[i], i, 1});
    } else {
      ++runs.back().length;
    }
  }
  return runs;
}

TEST(VoiceDma, EachByteIsHeardAsAVoiceLevelForItsScanline) {
  TempDir dir;
  const RunResult r = run_kest(
      {rom_path("voice.wsc"), "--headless", "--frames", "4", "--wav", dir.file("voice.wav")},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const WavFile wav = read_wav(dir.file("voice.wav"));
  ASSERT_TRUE(wav.valid) << wav.problem;
  EXPECT_EQ(wav.left, wav.right) << "voice ignores the volume nibbles and plays on both sides";

  // Byte k arrives during line k of the first frame (byte 0 with the write
  // that starts the transfer). The one arriving during the last line is held
  // for no sample at all: that line's position is already the frame's end.
  std::vector<int16_t> expected;
  for (int k = 0; k < RAMP_BYTES; ++k) {
    if (k != LAST_LINE) expected.push_back(static_cast<int16_t>((k - 127) * 128));
  }
  const std::vector<LevelRun> runs = runs_of(wav.left);
  std::vector<int16_t> heard;
  for (const LevelRun& run : runs) heard.push_back(run.level);
  EXPECT_EQ(heard, expected);

  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front().start, 0u);
  // 588 samples over 158 lines: each byte lasts 3 or 4 samples; the last is
  // held to the end once the transfer is over.
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    EXPECT_TRUE(runs[i].length == 3 || runs[i].length == 4)
        << "level " << runs[i].level << " held " << runs[i].length << " samples";
  }
  EXPECT_EQ(runs.back().start + runs.back().length, wav.left.size());
}

}  // namespace
