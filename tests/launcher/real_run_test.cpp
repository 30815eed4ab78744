// kestmenu handing over to the real kest on the demo cartridge, under SDL's
// dummy drivers. With only the launcher's arguments kest plays until it is
// told to stop, so the test ends it with SIGTERM, which kest takes as the
// player quitting: its normal shut-down prints the report and writes the
// save files into its working directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "menu_home.h"

namespace {

std::string read_text(const std::string& path) {
  const auto bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// True once the process runs the program at `exe` and has a handler for
// SIGTERM (the "SigCgt" mask of /proc/PID/status, in hexadecimal).
bool runs_kest_catching_term(int pid, const std::string& exe) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  if (std::filesystem::read_symlink(proc + "/exe", ec) != exe) return false;
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

TEST(RealRun, KestStartsWithTheChosenCartridgeAndOptions) {
  if (!file_exists(rom_path("demo.wsc")) || !file_exists(KEST_BINARY)) GTEST_SKIP() << "demo cartridge not built";
  MenuHome home;
  std::filesystem::copy_file(KEST_BINARY, home.file("kest"));
  std::filesystem::copy_file(rom_path("demo.wsc"), home.file("roms/demo.wsc"));
  {
    // Two steps of the clock, then start.
    std::ofstream script(home.file("events.txt"));
    script << "202 return\n203 right\n203 right\n203 button 13\n";
  }
  const std::string out = home.file("out.txt");
  const int pid = spawn_program(KESTMENU_BINARY,
                                {"--home", home.path(), "--unpaced", "--events", home.file("events.txt")}, home.path(),
                                out, home.file("err.txt"));
  ASSERT_GT(pid, 0);
  // Its output goes to a file and is not flushed before the end, so wait
  // for the process to have become kest and to catch SIGTERM.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!runs_kest_catching_term(pid, home.file("kest")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!runs_kest_catching_term(pid, home.file("kest"))) {
    kill(pid, SIGKILL);
    wait_program(pid, 10);
    FAIL() << "kest did not start: " << read_text(out) << read_text(home.file("err.txt"));
  }
  // Let it run a few frames of the game before asking it to stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_program(pid, 30), 0) << read_text(home.file("err.txt"));

  const std::string text = read_text(out);
  EXPECT_EQ(text.rfind(arrow_trace({0}) + "KEST Beta1 - Quorbel edition\n", 0), 0u) << text;
  EXPECT_NE(text.find("[INFO] ROM: " + home.path() + "/roms//demo.wsc\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[INFO] Speed: 233 Mhz, Frameskip: 4\n"), std::string::npos) << text;
  // kest keeps its saves in the player's data folder, wherever it was
  // started from.
  EXPECT_TRUE(file_exists(eeprom_file(home.path())));
}

}  // namespace
