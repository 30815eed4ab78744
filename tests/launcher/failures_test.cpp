// kestmenu's command line and what it does when it cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include "menu_home.h"

namespace {

// The text must end in a newline and hold no other. The empty case is tested first because back()
// on an empty string is undefined.
bool one_line(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

struct BadImage {
  const char* name;
  const char* file;
  bool present;  // there, but not a BMP file
};

class BadImages : public ::testing::TestWithParam<BadImage> {};

// The image is removed in each case; where `present` is set, a text file then takes its place, so
// the same checks cover a file that cannot be found and one that cannot be decoded. The message
// must name the file, and standard output must stay empty.
TEST_P(BadImages, AreReportedOnOneLineAndFail) {
  const BadImage& c = GetParam();
  MenuHome home;
  home.remove_image(c.file);
  if (c.present) std::ofstream(home.file(c.file)) << "not an image\n";
  RunResult r = home.run({});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Images, BadImages,
                         ::testing::Values(BadImage{"MissingBackground", "fondo.bmp", false},
                                           BadImage{"MissingFont", "fuente.bmp", false},
                                           BadImage{"MissingArrow", "flecha.bmp", false},
                                           BadImage{"BrokenFont", "fuente.bmp", true},
                                           BadImage{"BrokenArrow", "flecha.bmp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL takes its video driver from this environment variable, and a name it does not know makes the
// video set-up fail. Only a non-zero status is asked for here, where a bad image must give exactly
// 1.
TEST(Failures, DisplayThatCannotBeSetUp) {
  MenuHome home;
  RunResult r = home.run({}, {"--frames", "5"}, {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_NE(r.status, 0);
  EXPECT_TRUE(one_line(r.err)) << r.err;
}

struct BadCommandLine {
  const char* name;
  std::vector<std::string> args;
  const char* mentioned;
};

class CommandLineErrors : public ::testing::TestWithParam<BadCommandLine> {};

// Status 2 tells a bad command line from a failed start, which gives 1 for a bad image. The
// message must quote the argument at fault: the option itself when it is unknown or lacks its
// value, otherwise the value, such as "ten".
TEST_P(CommandLineErrors, AreOneLineAndStatusTwo) {
  RunResult r = run_program(KESTMENU_BINARY, GetParam().args, "", 30);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find(GetParam().mentioned), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(BadCommandLine{"UnknownOption", {"--fast"}, "--fast"},
                      BadCommandLine{"MissingValue", {"--home"}, "--home"},
                      BadCommandLine{"BadFrames", {"--frames", "ten"}, "ten"},
                      BadCommandLine{"MissingHome", {"--home", "/nonexistent/kest-home"}, "/nonexistent/kest-home"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Failures, BadEventLineNamesItsPlace) {
  MenuHome home;
  RunResult r = home.run({"# a comment", "", "202 down", "203 jump"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find("events.txt:4"), std::string::npos) << r.err;
}

TEST(CommandLine, HelpDescribesTheOptions) {
  RunResult r = run_program(KESTMENU_BINARY, {"--help"}, "", 30);
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--home", "--menu", "--frames", "--events", "--screenshot-pass", "--unpaced"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Without --home the launcher's home is the directory of its executable:
// the build directory, which holds the images and roms/.
TEST(CommandLine, HomeDefaultsToTheExecutablesDirectory) {
  // 202 passes go just beyond the title's 199.
  RunResult r = run_program(KESTMENU_BINARY, {"--unpaced", "--frames", "202"}, "/", 30);
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the very start, so this asks that the output begin
  // with "FLECHA: ".
  EXPECT_EQ(r.out.rfind("FLECHA: ", 0), 0u) << r.out;
}

// On a host the flip does not wait for the display, so each shown pass is
// held to 1/60 s: the title then lasts its 199 passes of about 3.3 s.
TEST(CommandLine, ShownPassesAreHeldToOneRefresh) {
  MenuHome home;
  const auto start = std::chrono::steady_clock::now();
  RunResult r = run_program(KESTMENU_BINARY, {"--home", home.path(), "--frames", "30"}, "", 30);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0) << r.err;
  // 1000 / 60 is an integer division, giving 16 ms a pass and 480 ms for the 30, slightly under
  // the exact 500. There is no upper bound, so a slow machine does not fail the test.
  EXPECT_GE(elapsed, std::chrono::milliseconds(30 * (1000 / 60)));
}

}  // namespace
