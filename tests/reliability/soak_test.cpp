// A long headless run of the demo cartridge with random buttons: it must end
// normally with its saves, and its memory must stay flat, the peak resident
// size of a run ten times longer matching that of the short one.
//
// The length comes from KEST_SOAK_FRAMES (default 20000, the short run a
// tenth of it); tests/reliability/soak.sh runs it with 100000.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "limited_run.h"
#include "support/cartridge_files.h"
#include "support/files.h"

namespace {

// Buttons a player could press; never L and R together, which quit.
const char* const BUTTONS[] = {"UP", "DOWN", "LEFT", "RIGHT", "UPLEFT", "DOWNRIGHT", "A", "B",
                               "X", "Y", "START", "Y1", "Y2", "Y3", "Y4"};

// A change of buttons every 1 to 40 frames, each held set one to three buttons
// or none, from a fixed seed so that every run of the soak is the same.
void write_random_input(const std::string& path, long frames) {
  std::mt19937 random(20261222);
  std::ofstream out(path);
  out << "# random buttons for the soak\n";
  for (long frame = 1; frame < frames; frame += 1 + random() % 40) {
    const int count = static_cast<int>(random() % 4);
    std::string held;
    for (int i = 0; i < count; ++i) {
      const std::string name = BUTTONS[random() % std::size(BUTTONS)];
      if (("+" + held + "+").find("+" + name + "+") != std::string::npos) continue;
      held += (held.empty() ? "" : "+") + name;
    }
    out << frame << ' ' << (held.empty() ? "-" : held) << '\n';
  }
}

long soak_frames() {
  const char* value = std::getenv("KEST_SOAK_FRAMES");
  const long frames = value ? std::strtol(value, nullptr, 10) : 20000;
  return frames >= 1000 ? frames : 1000;
}

struct SoakRun {
  RunResult result;
  long peakRssKb = 0;
};

SoakRun run_demo(const TempDir& dir, long frames) {
  SoakRun run;
  run.result = run_kest_limited({rom_path("demo.wsc"), "--headless", "--frames", std::to_string(frames),
                                 "--play-input", dir.file("input.txt")},
                                dir.path(), Limits{}, 1800, &run.peakRssKb);
  return run;
}

TEST(Soak, MemoryStaysFlatOverALongRunWithRandomInput) {
  const long frames = soak_frames();
  TempDir dir;
  write_random_input(dir.file("input.txt"), frames);
  const SoakRun shortRun = run_demo(dir, frames / 10);
  ASSERT_EQ(shortRun.result.status, 0) << shortRun.result.err;
  const SoakRun longRun = run_demo(dir, frames);
  ASSERT_EQ(longRun.result.status, 0) << longRun.result.err;
  EXPECT_NE(longRun.result.out.find("[INFO] Frames rendered = " + std::to_string(frames) + "\n"),
            std::string::npos)
      << longRun.result.out;
  EXPECT_EQ(read_file(cartridge_file(dir.path(), rom_path("demo.wsc"))).size(), 32u * 1024);
  // A small margin for the allocator's own bookkeeping; a leak of even a few
  // bytes a frame would show as megabytes here.
  const long marginKb = 1024 + shortRun.peakRssKb / 50;
  EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb + marginKb)
      << "peak RSS " << shortRun.peakRssKb << " KiB after " << frames / 10 << " frames, "
      << longRun.peakRssKb << " KiB after " << frames;
  RecordProperty("peak_rss_short_kib", std::to_string(shortRun.peakRssKb));
  RecordProperty("peak_rss_long_kib", std::to_string(longRun.peakRssKb));
  std::printf("peak RSS: %ld KiB after %ld frames, %ld KiB after %ld frames\n", shortRun.peakRssKb,
              frames / 10, longRun.peakRssKb, frames);
}

}  // namespace
