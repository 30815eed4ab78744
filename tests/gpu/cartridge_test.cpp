// The display end to end: cartridge programs set up their pictures through
// the processor, and the kest binary writes what it last showed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

struct CartridgeCase {
  const char* rom;
  std::vector<std::string> options;
  const char* reference;
};

void PrintTo(const CartridgeCase& c, std::ostream* os) { *os << c.rom; }

class CartridgePicture : public ::testing::TestWithParam<CartridgeCase> {};

TEST_P(CartridgePicture, ScreenshotMatchesReference) {
  const CartridgeCase& c = GetParam();
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  // Three frames: the sprite list the program wrote is latched at the end of
  // the first, so the last shown frame has every layer.
  std::vector<std::string> args = {rom_path(c.rom), "--headless", "--frames", "3", "--screenshot", shot};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult run = run_kest(args, dir.path(), 60);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  expect_png_matches_reference(c.reference, shot);
}

INSTANTIATE_TEST_SUITE_P(
    Display, CartridgePicture,
    ::testing::Values(CartridgeCase{"gpu_scene.wsc", {}, "cartridge_colour"},
                      CartridgeCase{"gpu_vertical.wsc", {"--color", "green"}, "cartridge_vertical_green"},
                      // Scroll changed on every line by the line-timer interrupt.
                      CartridgeCase{"gpu_raster.wsc", {}, "cartridge_raster"},
                      // Screen 2's window rewritten mid-frame: a write applies
                      // from the next line, both bounds inclusive, X1 > X2 empty.
                      CartridgeCase{"soc_window.wsc", {}, "cartridge_window_edges"},
                      // A palette written during line Y colours line Y on: a
                      // colour per line from the line timer, a split at the
                      // line match, put back in the vertical blank.
                      CartridgeCase{"gpu_palette_raster.wsc", {}, "cartridge_palette_raster"},
                      // The LCD off from line 41 to 80 (a blank, lightest
                      // shade), a shade changed at line 109.
                      CartridgeCase{"gpu_lcd.wsc", {}, "cartridge_lcd_off"}),
    [](const auto& info) { return std::string(info.param.reference).substr(10); });

TEST(CartridgeStack, PushesIntoTileMemoryLeaveTheDecodedTile) {
  TempDir dir;
  const std::string shot = dir.file("shot.png");
  const std::string ram = dir.file("ram.bin");
  const RunResult run = run_kest({rom_path("gpu_stack.wsc"), "--headless", "--frames", "3", "--screenshot",
                                  shot, "--dump-ram", ram},
                                 dir.path(), 60);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Both tiles hold colour 3 in RAM ...
  const std::vector<uint8_t> bytes = read_file(ram);
  ASSERT_EQ(bytes.size(), 0x10000u);
  for (int a = 0x2010; a < 0x2030; ++a) EXPECT_EQ(bytes[a], 0xFF) << std::hex << a;
  // ... but only the one stored through the memory-write path shows it.
  expect_png_matches_reference("cartridge_stack", shot);
}

// What the console leaves at the cartridge's entry, as the program found it
// (gpu_lcd.asm stores it in SRAM before it changes anything): the LCD off,
// DS on the Color's boot ROM segment, the stack at 0x2000.
TEST(CartridgeEntry, LcdOffAndTheBootRomsSegmentAndStack) {
  TempDir dir;
  const RunResult run = run_kest({rom_path("gpu_lcd.wsc"), "--headless", "--frames", "2"}, dir.path(), 60);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<uint8_t> sram = read_file(cartridge_file(dir.path(), rom_path("gpu_lcd.wsc")));
  ASSERT_EQ(sram.size(), 8192u);
  EXPECT_EQ(sram[0], 0x00) << "port 0x14";
  EXPECT_EQ(sram[2] | sram[3] << 8, 0xFE00) << "DS";
  EXPECT_EQ(sram[4] | sram[5] << 8, 0x2000) << "SP";
}

}  // namespace
