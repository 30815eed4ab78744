// Two consoles in one process, each on a machine of its own: run frame by
// frame in turn, each gives the pictures and samples it gives alone, and a
// state taken and put back in one leaves the other where it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "support/files.h"

namespace {

struct Frame {
  std::vector<uint32_t> picture;
  std::vector<int16_t> samples;
  bool operator==(const Frame&) const = default;
};

Frame frame_of(const kest::Console& console) {
  Frame f;
  f.picture.resize(kest::PICTURE_COLUMNS * kest::PICTURE_ROWS);
  console.pictureXrgb8888(f.picture.data(), kest::PICTURE_COLUMNS);
  f.samples.assign(console.samples().begin(), console.samples().end());
  return f;
}

void power_on(kest::Console& console, const std::vector<uint8_t>& image) {
  kest::PowerOnData data;
  data.image = image;
  ASSERT_EQ(console.powerOn(data), kest::PowerOnResult::Started);
}

std::vector<Frame> run_alone(const std::vector<uint8_t>& image, int frames) {
  kest::Console console;
  power_on(console, image);
  std::vector<Frame> out;
  for (int i = 0; i < frames; ++i) {
    console.runFrame();
    out.push_back(frame_of(console));
  }
  return out;
}

// The demo draws and plays music; the tone cartridge plays a square wave
// over a picture of its own.
constexpr int FRAMES = 240;

class TwoConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = read_file(rom_path("demo.wsc"));
    tone = read_file(rom_path("tone.wsc"));
    ASSERT_FALSE(demo.empty());
    ASSERT_FALSE(tone.empty());
    demoAlone = run_alone(demo, FRAMES);
    toneAlone = run_alone(tone, FRAMES);
    // Different cartridges, so that a console showing the other's frames
    // cannot pass.
    ASSERT_NE(demoAlone.back(), toneAlone.back());
  }
  std::vector<uint8_t> demo, tone;
  std::vector<Frame> demoAlone, toneAlone;
};

TEST_F(TwoConsoles, RunInTurnEachGivesTheFramesItGivesAlone) {
  kest::Console first, second;
  power_on(first, demo);
  power_on(second, tone);
  for (int i = 0; i < FRAMES; ++i) {
    first.runFrame();
    second.runFrame();
    ASSERT_TRUE(frame_of(first) == demoAlone[i]) << "the demo's frame " << i;
    ASSERT_TRUE(frame_of(second) == toneAlone[i]) << "the tone cartridge's frame " << i;
  }
}

TEST_F(TwoConsoles, AStatePutBackInOneLeavesTheOtherRunningOn) {
  kest::Console first, second;
  power_on(first, demo);
  power_on(second, tone);
  constexpr int TAKEN_AT = FRAMES / 2;
  for (int i = 0; i < TAKEN_AT; ++i) {
    first.runFrame();
    second.runFrame();
  }
  std::vector<uint8_t> state(first.stateSize());
  ASSERT_TRUE(first.saveState(state));
  // The other cartridge's state is refused by the demo's console.
  std::vector<uint8_t> other(second.stateSize());
  ASSERT_TRUE(second.saveState(other));
  char reason[128] = "";
  EXPECT_FALSE(first.loadState(other, reason, sizeof reason));
  EXPECT_STREQ(reason, "saved from another cartridge");

  for (int i = TAKEN_AT; i < FRAMES; ++i) {
    first.runFrame();
    second.runFrame();
  }
  ASSERT_TRUE(first.loadState(state, reason, sizeof reason)) << reason;
  // The demo's frames again from where its state was taken; the tone
  // cartridge, untouched, runs on past its last frame alone.
  for (int i = TAKEN_AT; i < FRAMES; ++i) {
    first.runFrame();
    second.runFrame();
    ASSERT_TRUE(frame_of(first) == demoAlone[i]) << "the demo's frame " << i << " after the state";
  }
  kest::Console third;
  power_on(third, tone);
  for (int i = 0; i < 2 * FRAMES - TAKEN_AT; ++i) third.runFrame();
  EXPECT_TRUE(frame_of(second) == frame_of(third)) << "the tone cartridge lost its place";
}

}  // namespace
