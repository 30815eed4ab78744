/*
 * Gives each display test the one shared machine in a known state, loads tiles, maps, sprites and
 * colours into it, draws, and compares the result with a stored PNG. Setup goes through the
 * processor's memory and port writes, except that sprites go straight into the machine's sprite
 * table. Drawing fills the display's picture, which is then placed in a larger frame, written as a
 * PNG and compared pixel by pixel. State outlives a test, so the machine has to be cleared before
 * setup begins.
 */
#include "display_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/common/screenshot.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "host/platform/picture_frame.h"
#include "display_driving.h"

uint8_t DisplayTest::frameBuffer[320 * 240];

// Built on the first call and kept until the process ends, so every test in the process works on
// the same object and a reference to it stays valid between tests.
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

void DisplayTest::SetUp() {
  clear_machine();
}

// Resets only ws, the display fields named here and the frame buffer. Anything else in the machine
// carries over from the previous test, so new state that matters to drawing needs a line here.
void DisplayTest::clear_machine() {
  // This also sets spriteCount to 0, so put_sprite starts from an empty list.
  std::memset(&machine().ws, 0, sizeof machine().ws);
  // The display's tiles and colours hold what the last run left; fill them
  // with rubbish so that nothing can rely on zeros the machine does not
  // provide.
  Display& d = machine().display;
  std::memset(d.tileCache, 0xA5, sizeof d.tileCache);
  std::memset(d.tileCacheFlipped, 0xA5, sizeof d.tileCacheFlipped);
  std::memset(d.tileDirty, 0xA5, sizeof d.tileDirty);
  std::memset(d.shadeRgb, 0xA5, sizeof d.shadeRgb);
  std::memset(d.schemeRgb, 0xA5, sizeof d.schemeRgb);
  d.monoPaletteDirty = 0xA5A5A5A5u;
  std::memset(d.paletteRgb, 0, sizeof d.paletteRgb);
  d.verticalOrientation = 0;
  // Has to follow the fills above, which would otherwise overwrite whatever these two calls set in
  // the same tables.
  ws_set_colour_scheme(d, 0);
  ws_gpu_invalidateCaches(d);
  // A neutral shade pool: shade number n at level 2n (0 brightest .. 14).
  out(port::PALMONO_POOL_0, 0x20);
  // Two shades to a byte, the lower-numbered one in the low nibble: 0x64 gives shade 2 level 4 and
  // shade 3 level 6.
  out(port::PALMONO_POOL_0 + 1, 0x64);
  out(port::PALMONO_POOL_0 + 2, 0xA8);
  out(port::PALMONO_POOL_0 + 3, 0xEC);
  // The LCD on, as a game turns it on first.
  out(port::LCD_CTRL, LCD_CTRL_DISPLAY_ON);
  std::memset(d.picture, BORDER_INDEX, sizeof d.picture);
  std::memset(frameBuffer, BORDER_INDEX, sizeof frameBuffer);
}

void DisplayTest::TearDown() {
}

// Goes through the processor's write path because a store straight into RAM would not refresh a
// tile the display has already decoded.
void DisplayTest::poke(uint16_t address, uint8_t value) { cpu_writemem20(machine(), address, value); }

// Low byte first, as the processor stores words.
void DisplayTest::poke16(uint16_t address, uint16_t value) {
  poke(address, static_cast<uint8_t>(value));
  poke(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

void DisplayTest::out(uint8_t p, uint8_t value) { cpu_writeport(machine(), p, value); }

namespace {
// Reads one hex digit in either case: 'B' | 0x20 is 'b', which gives 11. Other characters are not
// checked for.
uint8_t pixel_value(const char* const rows[8], int r, int i) {
  const char c = rows[r][i];
  return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}
}  // namespace

// Two bytes a row, one per bit plane, with the leftmost pixel in bit 7. The row "01230123" becomes
// 0x55 (low bits) and 0x33 (high bits).
void DisplayTest::put_tile_2bpp(int slot, const char* const rows[8]) {
  for (int r = 0; r < 8; ++r) {
    uint8_t plane0 = 0, plane1 = 0;
    for (int i = 0; i < 8; ++i) {
      const uint8_t v = pixel_value(rows, r, i);
      plane0 |= static_cast<uint8_t>((v & 1) << (7 - i));
      plane1 |= static_cast<uint8_t>(((v >> 1) & 1) << (7 - i));
    }
    poke(static_cast<uint16_t>(0x2000 + 16 * slot + 2 * r), plane0);
    poke(static_cast<uint16_t>(0x2000 + 16 * slot + 2 * r + 1), plane1);
  }
}

// Four bytes a row, byte p holding bit p of all eight pixels: a pixel of value 10 sets its bit in
// bytes 1 and 3 only.
void DisplayTest::put_tile_4bpp_planar(int slot, const char* const rows[8]) {
  for (int r = 0; r < 8; ++r) {
    for (int p = 0; p < 4; ++p) {
      uint8_t plane = 0;
      for (int i = 0; i < 8; ++i)
        plane |= static_cast<uint8_t>(((pixel_value(rows, r, i) >> p) & 1) << (7 - i));
      poke(static_cast<uint16_t>(0x4000 + 32 * slot + 4 * r + p), plane);
    }
  }
}

// Also four bytes a row, but two whole pixels to a byte with the left one in the high nibble: "a3"
// becomes 0xA3.
void DisplayTest::put_tile_4bpp_packed(int slot, const char* const rows[8]) {
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 4; ++k)
      poke(static_cast<uint16_t>(0x4000 + 32 * slot + 4 * r + k),
           static_cast<uint8_t>(pixel_value(rows, r, 2 * k) << 4 | pixel_value(rows, r, 2 * k + 1)));
}

void DisplayTest::fill_map(uint32_t base, uint16_t entry) {
  for (int m = 0; m < 32; ++m)
    for (int c = 0; c < 32; ++c) put_map(base, c, m, entry);
}

// The port counts in steps of 0x800, so a map address that is not a multiple of that would be
// rounded down.
void DisplayTest::use_both_maps() { out(port::MAP_BASE, (MAP2 / 0x800) << 4 | MAP1 / 0x800); }

// A row is 32 entries of two bytes: column 3 of row 2 lies at base + 134.
void DisplayTest::put_map(uint32_t base, int c, int m, uint16_t entry) {
  poke16(static_cast<uint16_t>(base + 64 * m + 2 * c), entry);
}

// Nothing is masked, so a tile above 511 spills into the palette bits and a palette above 15 into
// the bank bit. Tile 5, palette 3, flipped horizontally is 0x4605.
uint16_t DisplayTest::map_entry(int tile, int palette, bool hflip, bool vflip, bool bank) {
  return static_cast<uint16_t>(tile | palette << 9 | (bank ? 0x2000 : 0) | (hflip ? 0x4000 : 0) |
                               (vflip ? 0x8000 : 0));
}

void DisplayTest::put_sprite(int i, int tile, int palette, int x, int y, bool hflip, bool vflip,
                             bool outside) {
  // The palette keeps three bits here because bit 12 is the outside flag.
  const uint16_t attr = static_cast<uint16_t>(tile | (palette & 7) << 9 | (outside ? 0x1000 : 0) |
                                              (hflip ? 0x4000 : 0) | (vflip ? 0x8000 : 0));
  uint8_t* e = machine().ws.spriteTable + 4 * i;
  e[0] = static_cast<uint8_t>(attr);
  e[1] = static_cast<uint8_t>(attr >> 8);
  // Y comes before X, and both wrap to a byte: -3 is stored as 253.
  e[2] = static_cast<uint8_t>(y);
  e[3] = static_cast<uint8_t>(x);
  // The count only grows. Placing sprite 5 first makes it 6, and entries 0 to 4 then count as
  // sprites too, holding whatever the table has.
  if (machine().ws.spriteCount <= i) machine().ws.spriteCount = static_cast<uint8_t>(i + 1);
  ws_gpu_spriteTableChanged(machine().display);
}

// Index 17 goes to 0xFE22. An index of 256 or more wraps round to the bottom of memory.
void DisplayTest::put_colour(int index, uint16_t rgb) {
  poke16(static_cast<uint16_t>(0xFE00 + 2 * index), rgb);
}

void DisplayTest::draw(int line, int render) {
  // drawLine is given no line number, so the scanline must be set first.
  machine().scanline = line;
  drawLine(machine(), render);
}

void DisplayTest::draw_frame() { draw_visible_frame(machine()); }

const uint8_t* DisplayTest::line_pixels(int y) { return machine().display.picture[y]; }

// Each call rebuilds the same static buffer, so copy the result before calling again if two frames
// are to be compared.
uint8_t* DisplayTest::frame() {
  platform_frame_from_picture(frameBuffer, machine().display.picture,
                              machine().display.verticalOrientation != 0);
  return frameBuffer;
}

void DisplayTest::expect_matches_reference(const std::string& name) {
  const bool vertical = machine().display.verticalOrientation != 0;
  // The frame holds the picture in its place and nothing outside it.
  const int top = vertical ? FRAME_TURNED_TOP : FRAME_PICTURE_TOP;
  const int left = vertical ? FRAME_TURNED_LEFT : FRAME_PICTURE_LEFT;
  const int width = vertical ? TURNED_WIDTH : PICTURE_WIDTH;
  const int height = vertical ? TURNED_HEIGHT : PICTURE_HEIGHT;
  const uint8_t* shown = frame();
  int borderWrites = 0;
  for (int y = 0; y < FRAME_HEIGHT; ++y)
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      const bool inside = y >= top && y < top + height && x >= left && x < left + width;
      if (!inside && shown[y * FRAME_WIDTH + x] != BORDER_INDEX) ++borderWrites;
    }
  EXPECT_EQ(borderWrites, 0) << "pixels written outside the picture";

  // Named after the test too: tests sharing a reference may run at once.
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& ch : test)
    if (ch == '/') ch = '_';
  const std::string actual = std::string(KEST_BUILD_DIR) + "/gpu-actual-" + name + "-" + test + ".png";
  // The colours are complete only once the line after the last visible one has started, as
  // draw_frame does.
  ASSERT_TRUE(write_screenshot_png(actual.c_str(), shown, ws_gpu_frameColours(machine().display), vertical));
  expect_png_matches_reference(name, actual);
  // Any earlier failure in the test also keeps the picture, not just a mismatch here.
  if (!HasFailure()) std::filesystem::remove(actual);
}

void expect_png_matches_reference(const std::string& name, const std::string& actual) {
  const std::string reference = std::string(KEST_SOURCE_DIR) + "/tests/gpu/reference/" + name + ".png";
  const char* update = std::getenv("KEST_UPDATE_REFERENCES");
  // Unset, empty or "0" means compare; any other value replaces the reference and returns without
  // comparing.
  if (update && *update && std::strcmp(update, "0") != 0) {
    std::error_code ec;
    std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "cannot write " << reference << ": " << ec.message();
    return;
  }
  const RgbImage want = read_png(reference);
  const RgbImage got = read_png(actual);
  ASSERT_FALSE(want.rgb.empty()) << "no reference image " << reference;
  ASSERT_FALSE(got.rgb.empty()) << "no picture in " << actual;
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (int i = 0; i < got.width * got.height; ++i) {
    // Stops at the first differing pixel, so a wrong picture gives one failure instead of
    // thousands.
    if (std::memcmp(&got.rgb[3 * i], &want.rgb[3 * i], 3) != 0) {
      ADD_FAILURE() << name << ": first difference at x " << i % got.width << ", y " << i / got.width
                    << " (picture kept in " << actual << ")";
      return;
    }
  }
}
