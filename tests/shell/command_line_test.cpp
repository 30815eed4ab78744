// The command line through the real binary: banner, missing argument, help,
// the launcher's options and the host options.
#include <gtest/gtest.h>

#include "core/gpu/gpu.h"
#include "frontends/kest/options.h"
#include "host/platform/platform.h"
#include "shell_util.h"
#include "support/files.h"
#include "support/process.h"

namespace {

const char* BANNER = "KEST Beta1 - Quorbel edition\n";

// Gives each test a fresh folder holding a 64 KiB image. The runs start in that folder, so the
// saves checked for are those of the test itself.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { write_file(image(), nop_image(64 * KIB)); }
  std::string image() const { return dir.file("game.ws"); }
  TempDir dir;
};

TEST_F(CommandLine, NoImageArgumentPrintsBannerThenTheUsageAndFailsWithStatusOne) {
  RunResult r = run_kest({}, dir.path());
  EXPECT_EQ(r.status, 1);
  const std::string start = std::string(BANNER) + "\nnot enough arguments\nUsage: ";
  // rfind with position 0 looks at the start of the text alone, so nothing may be printed before
  // the banner.
  EXPECT_EQ(r.out.rfind(start, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("--frames"), std::string::npos) << r.out;
  // An EEPROM file would mean that the run had got as far as keeping saves.
  EXPECT_FALSE(file_exists(eeprom_file(dir.path())));
}

// Unknown arguments are still skipped, but each one is named on standard
// error, so a mistyped option does not pass unnoticed.
TEST_F(CommandLine, EachSkippedArgumentGivesOneWarningLine) {
  // An unknown option does not take the next word with it: --frmes is skipped by itself, then 5 is
  // met as an argument of its own. --fskip stands last and so has no value. The frame count stays
  // at the 2 given by the correctly spelt option.
  RunResult r = run_kest({image(), "--headless", "--frames", "2", "--frmes", "5", "--fskip"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(info_value(r.out, "Frames rendered = "), "2");
  EXPECT_NE(r.err.find("kest: unknown option \"--frmes\" skipped\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kest: argument \"5\" is not an option; skipped\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kest: option --fskip has no value; skipped\n"), std::string::npos) << r.err;
  // The launcher's own flag is known, so it says nothing.
  RunResult full = run_kest({image(), "--headless", "--frames", "1", "--full"}, dir.path());
  EXPECT_EQ(full.err.find("skipped"), std::string::npos) << full.err;
}

TEST_F(CommandLine, HelpAloneListsOptionsAndKeys) {
  for (const char* flag : {"-h", "--help"}) {
    RunResult r = run_kest({flag}, dir.path());
    EXPECT_EQ(r.status, 0) << flag;
    for (const char* text : {"Usage:", "--speed", "--fskip", "--color", "--headless", "--frames",
                             "--full", "--scale", "--wav", "--screenshot", "--trace", "--trace-frames",
                             "--dump-ram", "--play-input", "--record-input", "Escape", "F12", "Y1"})
      EXPECT_NE(r.out.find(text), std::string::npos) << flag << " lacks " << text;
  }
}

struct StartLineCase {
  const char* name;
  std::vector<std::string> options;
  const char* startLine;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const StartLineCase& c, std::ostream* os) { *os << c.name; }

// CommandLine is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class StartLine : public CommandLine, public ::testing::WithParamInterface<StartLineCase> {};

TEST_P(StartLine, ShowsSpeedAndFrameSkipInStartLineAndReport) {
  std::vector<std::string> args = {image(), "--headless", "--frames", "2"};
  for (const auto& o : GetParam().options) args.push_back(o);
  RunResult r = run_kest(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(BANNER, 0), 0u);
  const std::string line = std::string("Speed: ") + GetParam().startLine + "\n";
  // The line break in front keeps this search from matching inside the "[INFO] Speed:" line, so
  // both lines have to be there.
  EXPECT_NE(r.out.find("\n" + line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[INFO] " + line), std::string::npos) << r.out;
}

// Numbers are read as far as they go: leading blanks are passed over, "-7x" gives -7 and "abc"
// gives 0. A --fskip with nothing after it leaves the 4 in place.
INSTANTIATE_TEST_SUITE_P(
    Options, StartLine,
    ::testing::Values(
        StartLineCase{"Defaults", {}, "200 Mhz, Frameskip: 4"},
        StartLineCase{"Capitals", {"--SPEED", "133", "--color", "Green"}, "133 Mhz, Frameskip: 4"},
        StartLineCase{"NoDigits", {"--speed", "abc"}, "0 Mhz, Frameskip: 4"},
        StartLineCase{"BlanksSignsAndTrailingText", {"--Speed", "  -7x", "--FSKIP", "+3"}, "-7 Mhz, Frameskip: 3"},
        StartLineCase{"LaterWins", {"--speed", "100", "--speed", "250"}, "250 Mhz, Frameskip: 4"},
        // "red" is consumed as the colour's value, so it is not taken as an option name.
        StartLineCase{"UnknownColourConsumed", {"--color", "red", "--fskip", "9"}, "200 Mhz, Frameskip: 9"},
        StartLineCase{"UnknownAndValueless", {"--full", "--bogus", "--fskip"}, "200 Mhz, Frameskip: 4"}),
    [](const ::testing::TestParamInfo<StartLineCase>& info) { return std::string(info.param.name); });

TEST_F(CommandLine, FullScreenFlagChangesNothingHeadless) {
  RunResult plain = run_kest({image(), "--headless", "--frames", "3"}, dir.path());
  RunResult full = run_kest({image(), "--headless", "--frames", "3", "--full"}, dir.path());
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(full.status, 0);
  // The whole output is compared, which needs it to hold nothing that differs from run to run,
  // such as a time taken.
  EXPECT_EQ(full.out, plain.out);
}

TEST_F(CommandLine, OptionBeforeImageIsTakenAsTheImagePath) {
  RunResult r = run_kest({"--speed", image(), "--headless"}, dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("ERROR: File --speed is not valid.\n"), std::string::npos) << r.out;
}

TEST_F(CommandLine, BadHostOptionValueGivesOneLineAndStatusTwo) {
  // The values are malformed or out of range, as with 5-2, which ends before it starts, or they
  // name a file that cannot be opened.
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "abc"},       {"--frames", "-1"},         {"--frames", "12x"},
      {"--scale", "0"},          {"--scale", "17"},          {"--trace-frames", "5-2"},
      {"--trace-frames", "7"},   {"--wav", ""},              {"--play-input", dir.file("none.txt")},
      {"--wav", dir.file("no/such/folder/a.wav")},          {"--trace", dir.file("no/such/folder/t.txt")},
      {"--record-input", dir.file("no/such/folder/k.txt")}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {image(), "--headless", c[0], c[1]};
    RunResult r = run_kest(args, dir.path());
    // Status 2 sets a bad option value apart from a missing image, which gives 1.
    EXPECT_EQ(r.status, 2) << c[0] << " " << c[1];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c[0] << " " << c[1] << ": " << r.err;
    EXPECT_FALSE(file_exists(eeprom_file(dir.path())));
  }
}

// The parser's effect on the colour scheme, which the run itself does not print.
TEST(OptionParser, ColourNamesInAnyCaseSetTheSchemeOthersKeepIt) {
  const struct {
    std::vector<const char*> args;
    // -1 is expected where no known name was given; blue followed by red stays 3 because an
    // unknown name keeps the earlier choice.
    int scheme;
  } cases[] = {
      {{"--color", "Green"}, 2},
      {{"--COLOR", "AMBER"}, 1},
      {{"--color", "blue", "--color", "white"}, 0},
      {{"--color", "blue", "--color", "red"}, 3},
      {{"--color"}, -1},
      {{"--color", "red"}, -1},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("kest"), const_cast<char*>("game.ws")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    KestOptions o;
    ASSERT_TRUE(parse_options(static_cast<int>(argv.size()), argv.data(), &o));
    EXPECT_EQ(o.scheme, c.scheme) << c.args.size() << " " << c.args.back();
  }
  // The parser runs in this process, and platform_options is a global that outlives the test, so
  // it is put back to its defaults for the tests after it.
  platform_options = PlatformOptions();
}

}  // namespace
