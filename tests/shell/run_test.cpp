// Whole runs of the real binary on the headless backend: the report, the
// save files, the end-of-run outputs and the shut-down on a signal.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "shell_util.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lowest byte first, as WAV header fields are stored. The top byte is widened to unsigned before
// the shift, since a value of 0x80 or more would not fit an int there. Nothing checks the bounds,
// so assert the size before calling.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Highest byte first, as PNG header fields are stored; at + 3 must lie inside the vector, as for
// le32.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST(HeadlessRun, ThreeHundredFramesOfNopsReportAndSave) {
  TempDir dir;
  const std::string image = dir.file("nops.ws");
  write_file(image, nop_image(512 * KIB));
  RunResult r = run_kest({image, "--headless", "--frames", "300"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The virtual clock gives one frame per pass, each shown, a console frame
  // (13.25 ms: 75.47 a second) apart; 300 frames take 3.975 s.
  const std::string expected =
      "KEST Beta1 - Quorbel edition\n"
      "Speed: 200 Mhz, Frameskip: 4\n"
      "Patching MMU ... FAILED :\\(\n"
      "\\[INFO\\] ROM: " + image + "\n"
      "\\[INFO\\] Speed: 200 Mhz, Frameskip: 4\n"
      "\\[INFO\\] Frames rendered = 300\n"
      "\\[INFO\\] Frames displayed: 300\n"
      "\\[INFO\\] Average Frameskip = 0.00\n"
      "\\[INFO\\] Average FPS = 75.47 \\(125%\\).\n"
      "\\[INFO\\] CPU time: [0-9.]+ sec.\n"
      "\\[INFO\\] GPU time: [0-9.]+ ms \\* 300 frames displayed = [0-9.]+ sec.\n"
      "\\[INFO\\] CPU: [0-9.]+% / GPU: [0-9.]+%\n"
      "\\[INFO\\] Play time = 3.97 sec.\n\n"
      "Exiting...\n";
  // regex_match must cover the whole output, so an extra or missing line fails the test. Just the
  // CPU and GPU figures are left open, because they depend on the machine; the rest follows from
  // the virtual clock.
  EXPECT_TRUE(std::regex_match(r.out, std::regex(expected))) << r.out;
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), 1024u);
  EXPECT_FALSE(file_exists(cartridge_file(dir.path(), image))) << "no save memory in the footer";
}

TEST(HeadlessRun, WithoutADisplayKestSaysSoAndRunsHeadless) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  const std::vector<std::vector<std::string>> environments = {
      {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="},
      {"SDL_VIDEODRIVER=no-such-driver"},
  };
  // The first environment names no display at all, the second a video driver that does not exist;
  // both must lead to the same fallback.
  for (const auto& env : environments) {
    // Headless means the virtual clock: 300 frames take no real time and
    // report their 3.975 seconds.
    RunResult r = run_kest({dir.file("g.ws"), "--frames", "300"}, dir.path(), 30, env);
    ASSERT_EQ(r.status, 0) << env[0] << r.err;
    EXPECT_EQ(info_value(r.out, "Play time = "), "3.97 sec.") << env[0];
    EXPECT_NE(r.err.find("running headless\n"), std::string::npos) << env[0] << r.err;
    // The first and the last occurrence are at the same place, so the message is printed exactly
    // once.
    EXPECT_EQ(r.err.find("running headless\n"), r.err.rfind("running headless\n"));
  }
}

// With no frames, both the frame count and the play time are zero, so an average computed without
// a check would divide zero by zero.
TEST(HeadlessRun, ZeroFramesReportsZerosInsteadOfDividing) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "0"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(info_value(r.out, "Frames rendered = "), "0");
  EXPECT_EQ(info_value(r.out, "Average FPS = "), "0.00 (0%).");
  EXPECT_EQ(info_value(r.out, "Average Frameskip = "), "0.00");
  EXPECT_EQ(info_value(r.out, "CPU: "), "0.00% / GPU: 0.00%");
  EXPECT_EQ(info_value(r.out, "GPU time: "), "0.00 ms * 0 frames displayed = 0.00 sec.");
  // Floating-point division by zero prints as nan or inf, so their absence covers the lines not
  // compared above.
  EXPECT_EQ(r.out.find("nan"), std::string::npos);
  EXPECT_EQ(r.out.find("inf"), std::string::npos);
}

// /proc shows which signals a process catches; once SIGTERM is caught the
// platform is set up and the signal must end the run through the shut-down.
bool catches_sigterm(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 can match at the start of the line and nowhere else, which makes it a
    // prefix test.
    if (line.rfind("SigCgt:", 0) == 0) {
      // The label is 7 characters long; stoull skips the white space after it and reads the mask
      // as hexadecimal.
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      // Signal n is bit n - 1 of the mask: SIGTERM is 15, so bit 14 (0x4000) is tested.
      return (mask >> (SIGTERM - 1)) & 1;
    }
  }
  // Also the answer when the status file cannot be opened, so the caller simply polls again.
  return false;
}

TEST(HeadlessRun, SigtermDuringLongRunShutsDownAndWritesSaves) {
  TempDir dir;
  // 8 KiB of SRAM, so both save files are written at shut-down.
  write_file(dir.file("long.ws"), nop_image(128 * KIB, 0x01));
  // No --frames is given, so the run has no end of its own within the test and the signal has to
  // stop it.
  const int pid = spawn_program(KEST_BINARY, {dir.file("long.ws"), "--headless"}, dir.path(),
                                dir.file("out.txt"), dir.file("err.txt"));
  ASSERT_GT(pid, 0);
  // Waits at most about 5 seconds (500 times 10 ms). A SIGTERM sent before the handler is
  // installed would kill the process by default, and no saves would be written.
  for (int i = 0; i < 500 && !catches_sigterm(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well into the frame loop
  kill(pid, SIGTERM);
  // Status 0 means an ordinary exit; death by the signal would give 128 + 15 = 143, and a timeout
  // gives -1.
  EXPECT_EQ(wait_program(pid, 60), 0);
  const std::string out = slurp(dir.file("out.txt"));
  EXPECT_NE(out.find("[INFO] Frames rendered = "), std::string::npos) << out;
  EXPECT_NE(out.find("Exiting...\n"), std::string::npos) << out;
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), 1024u);
  EXPECT_EQ(read_file(cartridge_file(dir.path(), dir.file("long.ws"))).size(), 8 * KIB);
}

TEST(HeadlessRun, EachCartridgeKeepsItsOwnSaveFile) {
  TempDir dir;
  // An old 32 KiB save of a cartridge that now has 8 KiB: the first 8 KiB are
  // loaded, and the file is rewritten with 8 KiB.
  std::vector<uint8_t> old(32 * KIB);
  // Mixing in the high byte makes the 256-byte blocks differ: offset 0x0000 holds 0 and offset
  // 0x0100 holds 1, so data taken from the wrong block shows.
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i ^ (i >> 8));
  write_file(dir.file("My Game.ws"), nop_image(64 * KIB, 0x01));
  write_file(dir.file("other.ws"), nop_image(64 * KIB, 0x02));
  // The folder must be there before the old save is placed, since write_file does not create
  // directories.
  std::filesystem::create_directories(kest_data_dir(dir.path()));
  // The save's name contains the CRC of the image, so the image has to be written first.
  write_file(cartridge_file(dir.path(), dir.file("My Game.ws")), old);

  for (const char* image : {"My Game.ws", "other.ws"}) {
    RunResult r = run_kest({dir.file(image), "--headless", "--frames", "3"}, dir.path());
    ASSERT_EQ(r.status, 0) << image << r.err;
  }
  const auto mine = read_file(cartridge_file(dir.path(), dir.file("My Game.ws")));
  // The size is asserted before the comparison, which takes its length from mine and would
  // otherwise prove nothing for an empty file.
  ASSERT_EQ(mine.size(), 8 * KIB);
  EXPECT_TRUE(std::equal(mine.begin(), mine.end(), old.begin()));
  EXPECT_EQ(read_file(cartridge_file(dir.path(), dir.file("other.ws"))).size(), 32 * KIB);
  // A save without a cartridge name in front would be shared by the games.
  EXPECT_FALSE(file_exists(kest_data_dir(dir.path()) + ".srm"));
}

TEST(HeadlessRun, InternalEepromFileCarriesOverAndDeletingItRestoresTheDefaults) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  const std::vector<std::string> run = {dir.file("g.ws"), "--headless", "--frames", "2"};
  ASSERT_EQ(run_kest(run, dir.path()).status, 0);
  const std::string eeprom = eeprom_file(dir.path());
  // The first run starts without a file, so what it writes back are the defaults the last step
  // compares with.
  const auto defaults = read_file(eeprom);
  ASSERT_EQ(defaults.size(), 1024u);

  auto changed = defaults;
  // Overwrites 64 bytes with the low byte of their offset, 0x00 to 0x3F, and leaves the rest as
  // the defaults.
  for (size_t i = 0x200; i < 0x240; ++i) changed[i] = static_cast<uint8_t>(i);
  write_file(eeprom, changed);
  ASSERT_EQ(run_kest(run, dir.path()).status, 0);
  EXPECT_EQ(read_file(eeprom), changed) << "loaded at the start, written back at the end";

  std::remove(eeprom.c_str());
  ASSERT_EQ(run_kest(run, dir.path()).status, 0);
  EXPECT_EQ(read_file(eeprom), defaults);
}

TEST(HeadlessRun, EndOfRunOutputsAreWritten) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "150", "--wav", dir.file("g.wav"),
                          "--screenshot", dir.file("g.png"), "--dump-ram", dir.file("ram.bin")},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("ram.bin")).size(), 65536u);

  const auto png = read_file(dir.file("g.png"));
  // A PNG starts with an 8-byte signature, then the header chunk's length and type at 4 bytes
  // each, so the width is at 16 and the height at 20, ending at byte 24.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(be32(png, 16), 224u) << "width of the picture area";
  EXPECT_EQ(be32(png, 20), 144u) << "height of the picture area";

  // The virtual sound device plays each frame's stereo samples after its
  // pass, nothing dropped or padded: 150 frames of 40704 cycles at 3.072
  // MHz hold 87649 samples at 44100 Hz (87648.75 periods, the first sample
  // on the first cycle).
  const auto wav = read_file(dir.file("g.wav"));
  ASSERT_GE(wav.size(), 44u);
  // In the 44-byte WAV header the sample rate is at offset 24 and the length of the sample data at
  // 40. A stereo sample takes 4 bytes, two channels of 16 bits, so 87649 samples make 350596
  // bytes.
  EXPECT_EQ(le32(wav, 24), 44100u);
  EXPECT_EQ(le32(wav, 40), 87649u * 4);
  EXPECT_EQ(wav.size(), 44u + 87649 * 4);
}

TEST(HeadlessRun, TraceCoversOnlyTheChosenFrames) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  const struct {
    const char* frames;
    bool lines;
  } cases[] = {{"2-3", true}, {"0-0", true}, {"50-60", false}};
  // Ten frames run, numbered 0 to 9, so 50-60 is never reached. The three runs share t.txt, and
  // the last expects it empty although the earlier ones left lines in it, so a run must start the
  // file afresh.
  for (const auto& c : cases) {
    RunResult r = run_kest({dir.file("g.ws"), "--headless", "--frames", "10", "--trace", dir.file("t.txt"),
                            "--trace-frames", c.frames},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // read_file returns nothing for a missing file too, so existence is checked separately from
    // emptiness.
    ASSERT_TRUE(file_exists(dir.file("t.txt"))) << c.frames;
    EXPECT_EQ(!read_file(dir.file("t.txt")).empty(), c.lines) << c.frames;
  }
}

TEST(HeadlessRun, RecordedInputIsReplayedAndMalformedFilesAreRefused) {
  TempDir dir;
  write_file(dir.file("g.ws"), nop_image(64 * KIB));
  // The temporary stream closes at the end of the statement, so the file is complete before kest
  // reads it. The recording below differs in form: frame 0 without buttons gives no line, A+UP
  // comes back as UP+A, and 0x100 as START.
  std::ofstream(dir.file("keys.txt")) << "# test input\n0 -\n10 A+UP\n20 0x100\n";
  RunResult ok = run_kest({dir.file("g.ws"), "--headless", "--frames", "30", "--play-input",
                           dir.file("keys.txt"), "--record-input", dir.file("again.txt")},
                          dir.path());
  ASSERT_EQ(ok.status, 0) << ok.err;
  // What is replayed is what a recording of the same run holds.
  EXPECT_EQ(slurp(dir.file("again.txt")), "# kest input: FRAME BUTTONS\n10 UP+A\n20 START\n");

  // In order: no buttons, a frame that is not a number, frames going backwards, an unknown button,
  // a surplus field, and a hex prefix without digits.
  for (const char* bad : {"10\n", "x A\n", "10 A\n5 B\n", "10 A+Q\n", "10 A B\n", "10 0x\n"}) {
    std::ofstream(dir.file("bad.txt")) << bad;
    RunResult r = run_kest({dir.file("g.ws"), "--headless", "--play-input", dir.file("bad.txt")}, dir.path());
    EXPECT_EQ(r.status, 2) << bad;
    // One newline on stderr means one message, with nothing else printed around it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << r.err;
  }
}

}  // namespace
