// Recording a run that goes back in time (rewind, a loaded state): the lines
// of the future it left are cut, so the file still replays the run as played.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/common/input_replay.h"
#include "host/platform/platform.h"
#include "support/files.h"

namespace {
std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(InputRecording, GoingBackCutsTheLinesAfterThatFrame) {
  TempDir dir;
  const std::string path = dir.file("run.input");
  ASSERT_TRUE(input_record_open(path.c_str()));
  input_record(0, BUTTON_A);
  input_record(10, BUTTON_B);
  input_record(20, 0);
  input_record(30, BUTTON_START);
  // Rewound to frame 15: B is still held there, so nothing new is written
  // until the buttons change.
  input_record(15, BUTTON_B);
  input_record(16, BUTTON_UP);
  input_replay_close();

  EXPECT_EQ(text_of(path), "# kest input: FRAME BUTTONS\n0 A\n10 B\n16 UP\n");

  ASSERT_TRUE(input_play_open(path.c_str()));
  EXPECT_EQ(input_play_buttons(12), BUTTON_B);
  EXPECT_EQ(input_play_buttons(25), BUTTON_UP);
  input_replay_close();
}
