// The player's boot ROM through the real binary, with a stand-in of our own
// (roms/boot_probe.asm): the console starts in it, it sees itself mapped and
// unlocked, locks itself out and the cartridge then runs; without one the
// cartridge starts as before, and one of the wrong size is refused with a
// line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

// reliability_saves.wsc: 8 KiB of SRAM, "KEST" at SRAM 0 after 60 frames.
const std::string GAME_ROM = "reliability_saves.wsc";
const std::vector<uint8_t> MARKER = {'K', 'E', 'S', 'T'};

struct BootRun {
  RunResult run;
  std::vector<uint8_t> sram;
};

BootRun run_game(const TempDir& dir, const std::vector<std::string>& extra) {
  const std::string image = dir.file("game.ws");
  write_file(image, read_file(rom_path(GAME_ROM)));
  std::vector<std::string> args = {image, "--headless", "--frames", "100"};
  args.insert(args.end(), extra.begin(), extra.end());
  BootRun r;
  r.run = run_kest(args, dir.path());
  r.sram = read_file(cartridge_file(dir.path(), image));
  return r;
}

bool game_ran(const std::vector<uint8_t>& sram) {
  return sram.size() == 8192 && std::equal(MARKER.begin(), MARKER.end(), sram.begin());
}

// The WonderSwan's 4 KiB at 0xFF000 and the Color's 8 KiB at 0xFE000.
TEST(BootRom, TheConsoleStartsThroughItAndThenRunsTheCartridge) {
  for (const char* probe : {"shell_boot_probe.wsc", "shell_boot_probe_colour.wsc"}) {
    SCOPED_TRACE(probe);
    TempDir dir;
    const BootRun r = run_game(dir, {"--boot-rom", rom_path(probe)});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(r.run.err.find("kest: "), std::string::npos) << r.run.err;
    ASSERT_EQ(r.sram.size(), 8192u);
    EXPECT_EQ(r.sram[0x1F00] | r.sram[0x1F01] << 8, 0xB007) << "the boot ROM never ran";
    EXPECT_EQ(r.sram[0x1F02] & 0x01, 0) << "the lock bit was set while the boot ROM ran";
    EXPECT_EQ(r.sram[0x1F03], 0xFA) << "the boot ROM does not start where its size puts it";
    EXPECT_TRUE(game_ran(r.sram)) << "the cartridge did not run after the lock";
  }
}

TEST(BootRom, TheConfigFileNamesItRelativeToItsFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("config/kest"));
  std::filesystem::copy_file(rom_path("shell_boot_probe.wsc"), dir.file("config/kest/boot.rom"));
  const std::string text = "[kest]\nboot_rom = boot.rom\n";
  write_file(dir.file("config/kest/kest.ini"), {text.begin(), text.end()});
  const BootRun r = run_game(dir, {});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ASSERT_EQ(r.sram.size(), 8192u);
  EXPECT_EQ(r.sram[0x1F00] | r.sram[0x1F01] << 8, 0xB007);
  EXPECT_TRUE(game_ran(r.sram));
}

TEST(BootRom, WithoutOneOrWithAnUnusableOneTheCartridgeStartsAsBefore) {
  const struct {
    const char* name;
    std::vector<uint8_t> bootRom;  // empty: no boot ROM given
    const char* line;
  } cases[] = {
      {"none", {}, nullptr},
      {"100 bytes", std::vector<uint8_t>(100, 0x90), "is not 4 KiB or 8 KiB (100 bytes); starting without it\n"},
      {"16 KiB", std::vector<uint8_t>(16384, 0x90), "is not 4 KiB or 8 KiB (16384 bytes); starting without it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> extra;
    if (!c.bootRom.empty()) {
      write_file(dir.file("boot.rom"), c.bootRom);
      extra = {"--boot-rom", dir.file("boot.rom")};
    }
    const BootRun r = run_game(dir, extra);
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    if (c.line) {
      EXPECT_NE(r.run.err.find("kest: boot ROM " + dir.file("boot.rom") + " " + c.line), std::string::npos)
          << r.run.err;
    }
    ASSERT_EQ(r.sram.size(), 8192u);
    EXPECT_EQ(r.sram[0x1F00] | r.sram[0x1F01] << 8, 0);
    EXPECT_TRUE(game_ran(r.sram));
  }
  TempDir dir;
  const BootRun missing = run_game(dir, {"--boot-rom", dir.file("nowhere.rom")});
  ASSERT_EQ(missing.run.status, 0) << missing.run.err;
  EXPECT_NE(missing.run.err.find("kest: cannot read boot ROM " + dir.file("nowhere.rom") +
                                 ": No such file or directory; starting without it\n"),
            std::string::npos)
      << missing.run.err;
  EXPECT_TRUE(game_ran(missing.sram));
}

}  // namespace
