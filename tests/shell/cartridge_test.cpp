// Runs of the key probe cartridge (roms/key_probe.asm): what the command
// line and the input file change inside the emulated machine.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/gpu/picture.h"
#include "shell_util.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const std::string PROBE = rom_path("shell_key_probe.wsc");

// The probe's log: first frame (+1) in which each key bit was seen held.
constexpr size_t LOG = 0x100;
// Offsets of the log bytes in the RAM dump, one for each named key. Because the probe stores the
// frame plus one, 0 is left to mean that the key was never seen.
enum KeyLog : size_t { START = LOG + 1, A = LOG + 2, B = LOG + 3, X1 = LOG + 4, X2 = LOG + 5,
                       X3 = LOG + 6, X4 = LOG + 7, Y1 = LOG + 8, Y2 = LOG + 9, Y3 = LOG + 10, Y4 = LOG + 11 };

TEST(ProbeCartridge, ReplayedButtonsReachTheProgramOnTheirFrame) {
  TempDir dir;
  // Buttons read after frame F has been emulated act from frame F on (counted
  // from 0), which the probe logs as F + 1.
  std::ofstream(dir.file("keys.txt")) << "5 START\n6 -\n10 A\n20 UP+RIGHT  # X1 and X2\n"
                                         "30 0x20000\n31 Y4+DOWN+B\n40 LEFT+Y1+Y3\n";
  RunResult r = run_kest({PROBE, "--headless", "--frames", "45", "--play-input", dir.file("keys.txt"),
                          "--dump-ram", dir.file("ram.bin")},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ram = read_file(dir.file("ram.bin"));
  // The size is asserted first because the log is read by index below; a short dump ends the test
  // here.
  ASSERT_EQ(ram.size(), 65536u);
  // 5 START is logged as 6, and 31 Y4+DOWN+B as 32 for three keys, DOWN being X3. No line names
  // Y2: its 31 comes from the raw value 0x20000 on frame 30. A run of 45 frames gets past the last
  // change at 40.
  const std::map<size_t, int> expected = {{START, 6}, {A, 11}, {X1, 21}, {X2, 21}, {Y2, 31}, {Y4, 32},
                                          {X3, 32},   {B, 32}, {X4, 41}, {Y1, 41}, {Y3, 41}};
  for (const auto& [at, frame] : expected) EXPECT_EQ(ram[at], frame) << "log byte " << at - LOG;
  EXPECT_EQ(ram[LOG], 0) << "bit 0 of the buttons group is never set";
}

TEST(ProbeCartridge, LiveRunWithoutInputSeesNoKeys) {
  TempDir dir;
  RunResult r = run_kest({PROBE, "--headless", "--frames", "20", "--dump-ram", dir.file("ram.bin")}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto ram = read_file(dir.file("ram.bin"));
  ASSERT_EQ(ram.size(), 65536u);
  // Covers the byte at LOG too, which has no name in KeyLog.
  for (size_t i = LOG; i < LOG + 12; ++i) EXPECT_EQ(ram[i], 0) << i - LOG;
}

TEST(ProbeCartridge, ColourOptionChoosesTheMonochromeScheme) {
  TempDir dir;
  std::map<std::string, long> colour;
  for (const char* option : {"", "white", "amber", "green", "blue", "GREEN", "red"}) {
    std::vector<std::string> args = {PROBE, "--headless", "--frames", "2", "--screenshot", dir.file("shot.png")};
    // The entry with no text runs without --color and so shows the default.
    if (*option) args.insert(args.end(), {"--color", option});
    RunResult r = run_kest(args, dir.path());
    ASSERT_EQ(r.status, 0) << option << r.err;
    int w = 0, h = 0;
    colour[option] = png_first_pixel(dir.file("shot.png"), &w, &h);
    EXPECT_EQ(w, PICTURE_WIDTH);
    EXPECT_EQ(h, PICTURE_HEIGHT);
  }
  // The equalities below would also hold if both pixels came back as -1, so that value is ruled
  // out for white first.
  EXPECT_NE(colour["white"], -1);
  EXPECT_EQ(colour[""], colour["white"]) << "white is the default";
  EXPECT_EQ(colour["red"], colour["white"]) << "an unknown name leaves the scheme";
  EXPECT_EQ(colour["GREEN"], colour["green"]);
  // Four schemes make six pairs, and each pair is compared, so two names cannot share a colour
  // unnoticed.
  EXPECT_NE(colour["white"], colour["amber"]);
  EXPECT_NE(colour["white"], colour["green"]);
  EXPECT_NE(colour["white"], colour["blue"]);
  EXPECT_NE(colour["amber"], colour["green"]);
  EXPECT_NE(colour["green"], colour["blue"]);
  EXPECT_NE(colour["amber"], colour["blue"]);
}

}  // namespace
