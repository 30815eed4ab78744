// WAV recording: the RIFF layout, the length fields (patched at the end and
// while recording), and failures that stop the recording with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/wav_writer.h"
#include "support/files.h"
#include "support/wav_file.h"

namespace {

// The file as a reader sees it: a valid header whose lengths cover the file.
WavFile expect_valid(const std::string& path, size_t frames) {
  WavFile w = read_wav(path);
  EXPECT_TRUE(w.valid) << w.problem;
  EXPECT_EQ(w.left.size(), frames);
  return w;
}

TEST(WavWriter, RecordsFramesBehindAValidHeader) {
  TempDir dir;
  const std::string path = dir.file("out.wav");
  ASSERT_TRUE(wav_open(path.c_str()));
  EXPECT_TRUE(wav_is_open());
  const int16_t frames[] = {1, -1, 32766, -32766, 0x1234, -0x1234};
  wav_append(frames, 2);
  wav_append(frames + 4, 1);
  wav_close();
  EXPECT_FALSE(wav_is_open());

  const WavFile w = expect_valid(path, 3);
  EXPECT_EQ(w.left, (std::vector<int16_t>{1, 32766, 0x1234}));
  EXPECT_EQ(w.right, (std::vector<int16_t>{-1, -32766, -0x1234}));
}

TEST(WavWriter, AnEmptyRecordingIsAValidFile) {
  TempDir dir;
  const std::string path = dir.file("empty.wav");
  ASSERT_TRUE(wav_open(path.c_str()));
  wav_close();
  expect_valid(path, 0);
}

TEST(WavWriter, LengthsArePatchedWhileRecordingSoAKilledRunLeavesAReadableFile) {
  TempDir dir;
  const std::string path = dir.file("long.wav");
  ASSERT_TRUE(wav_open(path.c_str()));
  std::vector<int16_t> second(2 * 44100, 7);
  wav_append(second.data(), 44100);
  // Not closed: what is on disk already describes itself.
  expect_valid(path, 44100);
  wav_close();
}

TEST(WavWriter, AFileThatCannotBeCreatedIsReportedOnOneLine) {
  TempDir dir;
  const std::string path = dir.file("missing/out.wav");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(wav_open(path.c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(wav_is_open());
  EXPECT_NE(err.find(path), std::string::npos);
  EXPECT_EQ(err.find('\n'), err.size() - 1);
}

TEST(WavWriter, AWriteFailureStopsTheRecordingWithOneLine) {
  // /dev/full takes the header into its buffer, then every flush fails.
  ASSERT_TRUE(wav_open("/dev/full"));
  std::vector<int16_t> frames(2 * 4096, 3);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20 && wav_is_open(); ++i) wav_append(frames.data(), 4096);
  wav_append(frames.data(), 4096);  // after the failure: ignored
  wav_close();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(wav_is_open());
  EXPECT_NE(err.find("/dev/full"), std::string::npos);
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace
