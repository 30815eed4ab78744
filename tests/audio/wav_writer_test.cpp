// WAV recording: the RIFF layout, the length fields (patched at the end and
// while recording), and failures that stop the recording with one line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kest/common/wav_writer.h"
#include "support/files.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// Checks a 44100 Hz 16-bit stereo PCM header whose lengths cover the whole file.
void expect_header(const std::vector<uint8_t>& b, uint32_t dataBytes) {
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(le32(b, 4), 36 + dataBytes);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1);        // PCM
  EXPECT_EQ(le16(b, 22), 2);        // channels
  EXPECT_EQ(le32(b, 24), 44100u);   // rate
  EXPECT_EQ(le32(b, 28), 44100u * 4);
  EXPECT_EQ(le16(b, 32), 4);        // bytes per frame
  EXPECT_EQ(le16(b, 34), 16);       // bits
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(le32(b, 40), dataBytes);
  EXPECT_EQ(b.size(), 44u + dataBytes);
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

  const auto b = read_file(path);
  expect_header(b, 12);
  EXPECT_EQ(std::memcmp(b.data() + 44, frames, sizeof frames), 0);
}

TEST(WavWriter, AnEmptyRecordingIsAValidFile) {
  TempDir dir;
  const std::string path = dir.file("empty.wav");
  ASSERT_TRUE(wav_open(path.c_str()));
  wav_close();
  expect_header(read_file(path), 0);
}

TEST(WavWriter, LengthsArePatchedWhileRecordingSoAKilledRunLeavesAReadableFile) {
  TempDir dir;
  const std::string path = dir.file("long.wav");
  ASSERT_TRUE(wav_open(path.c_str()));
  std::vector<int16_t> second(2 * 44100, 7);
  wav_append(second.data(), 44100);
  // Not closed: what is on disk already describes itself.
  expect_header(read_file(path), 44100 * 4);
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
