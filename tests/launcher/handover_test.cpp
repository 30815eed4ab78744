// Leaving kestmenu: the argument vector and working directory the emulator
// gets, recorded by a stand-in "kest" in the home directory, and the ways
// out that start no game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menu_home.h"

namespace {

std::vector<std::string> recording(const std::string& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> lines = {"cwd " + cwd};
  for (const auto& a : args) lines.push_back("arg " + a);
  return lines;
}

struct LaunchCase {
  const char* name;
  std::vector<std::string> roms;
  std::vector<std::string> events;
  // The arguments after the emulator's path and the ROM path.
  std::string chosen;
  std::vector<std::string> options;
};

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, GivesTheEmulatorItsCommandLine) {
  const LaunchCase& c = GetParam();
  MenuHome home;
  for (const auto& rom : c.roms) home.add_rom(rom);
  home.add_recorder("kest");
  // No --frames: the run must end by itself, replaced by the stand-in.
  RunResult r = home.run(c.events);
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> args = {home.file("kest"), home.path() + "/roms//" + c.chosen};
  args.insert(args.end(), c.options.begin(), c.options.end());
  EXPECT_EQ(home.recorded(), recording(home.path(), args));
}

const std::string kLongest = std::string(251, 'x') + ".wsc";

// --roms lists another folder (the player's, say) and hands its path over.
TEST(Launch, AnotherRomFolderIsListedAndItsPathHandedOver) {
  MenuHome home;
  home.add_rom("not-this.ws");
  home.add_recorder("kest");
  TempDir mine;
  write_file(mine.file("mine.wsc"), {});
  RunResult r = home.run({"202 return", "203 button 13"}, {"--roms", mine.path()});
  ASSERT_FALSE(r.timedOut);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(home.recorded(), recording(home.path(), {home.file("kest"), mine.path() + "//mine.wsc", "--speed",
                                                     "200", "--color", "white", "--full"}));
  RunResult missing = home.run({}, {"--roms", mine.file("nowhere"), "--frames", "1"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("cannot use the ROM folder " + mine.file("nowhere")), std::string::npos) << missing.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Launch,
    ::testing::Values(
        LaunchCase{"Defaults", {"game.ws"}, {"202 return", "203 button 13"}, "game.ws",
                   {"--speed", "200", "--color", "white", "--full"}},
        LaunchCase{"FullScreenOff", {"game.ws"}, {"202 return", "203 down", "203 down", "203 right", "203 button 13"},
                   "game.ws", {"--speed", "200", "--color", "white"}},
        // The theme goes over in lower case, the clock as shown.
        LaunchCase{"ClockAndTheme",
                   {"game.ws"},
                   {"202 return", "203 right", "203 right", "203 right", "203 right", "203 right", "203 right",
                    "203 right", "203 right", "204 down", "204 right", "204 right", "205 button 13"},
                   "game.ws",
                   {"--speed", "266", "--color", "green", "--full"}},
        LaunchCase{"LastClockStep",
                   {"game.ws"},
                   {"202 return", "203 right", "203 right", "203 right", "203 right", "203 right", "203 right",
                    "203 right", "203 right", "203 right", "203 right", "203 right", "203 right", "203 right",
                    "203 right", "203 right", "203 down", "203 right", "203 right", "203 right", "203 button 13"},
                   "game.ws",
                   {"--speed", "300", "--color", "blue", "--full"}},
        LaunchCase{"SecondRowByButtons", {"a.wsc", "b.zip"}, {"202 button 4", "202 button 13", "203 button 13"},
                   "b.zip", {"--speed", "200", "--color", "white", "--full"}},
        // Return only arms the start on the options screen; Escape leaves.
        LaunchCase{"ReturnThenEscape", {"game.ws"}, {"202 return", "203 return", "204 escape"}, "game.ws",
                   {"--speed", "200", "--color", "white", "--full"}},
        // Events after the one that set leave are still handled.
        LaunchCase{"RightAfterStartStillCounts", {"game.ws"}, {"202 return", "203 button 13", "203 right"}, "game.ws",
                   {"--speed", "225", "--color", "white", "--full"}},
        LaunchCase{"LongestName", {kLongest}, {"202 return", "203 button 13"}, kLongest,
                   {"--speed", "200", "--color", "white", "--full"}},
        LaunchCase{"NameWithShellCharacters", {"it's a $(game) & more.ws"}, {"202 return", "203 button 13"},
                   "it's a $(game) & more.ws", {"--speed", "200", "--color", "white", "--full"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
  const char* name;
  std::vector<std::string> events;
};

class LeaveWithoutGame : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveWithoutGame, EndsWithStatusZeroOrStartsTheMenu) {
  MenuHome home;
  home.add_rom("game.ws");
  home.add_recorder("kest");
  RunResult r = home.run(GetParam().events);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(home.recorded().empty());

  // With a system menu named, the same way out starts it from its own
  // directory, with only its name as argument.
  std::filesystem::create_directory(home.file("system"));
  home.add_recorder("system/menu");
  r = home.run(GetParam().events, {"--menu", home.file("system/menu")});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(home.recorded("system/handover.txt"), recording(home.file("system"), {home.file("system/menu")}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeaveWithoutGame,
    ::testing::Values(LeaveCase{"ListEscape", {"202 escape"}}, LeaveCase{"ListButtonR", {"202 button 11"}},
                      // Events after the one that set leave are still handled.
                      LeaveCase{"ListEscapeThenDown", {"202 escape", "202 down"}},
                      LeaveCase{"OptionsEscape", {"202 return", "203 escape"}},
                      // Button R overrides an earlier Return in the same pass.
                      LeaveCase{"OptionsReturnThenButtonR", {"202 return", "203 return", "203 button 11"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Handover, FailedExecEndsWithStatusZero) {
  MenuHome home;  // no kest in it
  home.add_rom("game.ws");
  RunResult r = home.run({"202 return", "203 button 13"});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, arrow_trace({0}));
}

}  // namespace
