// Whole pictures: scenes built in RAM and ports, drawn line by line and
// compared with reference images (tests/gpu/reference; run with
// KEST_UPDATE_REFERENCES=1 to write them again after a deliberate change).
#include <initializer_list>

#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "display_fixture.h"

namespace {


// 2 bpp tile art.
const char* const STRIPES[8] = {"00112233", "00112233", "00112233", "00112233",
                                "00112233", "00112233", "00112233", "00112233"};
const char* const RING[8] = {"00333300", "03222230", "32111123", "32100123",
                             "32100123", "32111123", "03222230", "00333300"};
// Points up and to the left, so that every flip shows.
const char* const ARROW[8] = {"33333000", "33200000", "32320000", "30032000",
                              "30003200", "00000320", "00000032", "00000003"};
const char* const BRICK[8] = {"33333333", "12221222", "12221222", "33333333",
                              "22122212", "22122212", "33333333", "12221222"};
const char* const GRID[8] = {"31111111", "10000000", "10000000", "10000000",
                             "10000000", "10000000", "10000000", "10000000"};
const char* const FRAME[8] = {"33333333", "31111113", "31222213", "31200213",
                              "31200213", "31222213", "31111113", "33333333"};
const char* const CHECKER[8] = {"22002200", "22002200", "00220022", "00220022",
                                "22002200", "22002200", "00220022", "00220022"};
// 4 bpp tile art.
const char* const GRADIENT[8] = {"12345678", "23456789", "3456789a", "456789ab",
                                 "56789abc", "6789abcd", "789abcde", "89abcdef"};
const char* const HALO[8] = {"00fedc00", "0fedcba0", "fedcba98", "edc00987",
                             "dcb00876", "cba98765", "0a987650", "00876500"};
const char* const ARROW16[8] = {"fffff000", "ffe00000", "fedc0000", "f00cb000",
                                "f000ba00", "00000a90", "00000098", "00000008"};

class SceneTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    use_both_maps();
  }
  // Screen 2 empty: tile 0 in a palette whose colour 0 is transparent.
  static void clear_screen2() { fill_map(MAP2, map_entry(0, 4)); }
  static void set_palette(int p, std::initializer_list<uint16_t> colours) {
    int c = 0;
    for (uint16_t rgb : colours) put_colour(16 * p + c++, rgb);
  }
  // Sixteen steps from black towards rgb (each component 0-15).
  static void set_ramp(int p, int r, int g, int b) {
    for (int c = 0; c < 16; ++c)
      put_colour(16 * p + c, static_cast<uint16_t>((r * c / 15) << 8 | (g * c / 15) << 4 | (b * c / 15)));
  }
  // A few colourful 2 bpp palettes for the colour scenes.
  static void colour_palettes() {
    set_palette(0, {0x000, 0x448, 0x88C, 0xCCF});
    set_palette(1, {0x210, 0x631, 0xA52, 0xE84});
    set_palette(2, {0x020, 0x060, 0x0A0, 0x8F8});
    set_palette(3, {0x202, 0x606, 0xA0A, 0xF8F});
    set_palette(4, {0xF00, 0xFF0, 0x0FF, 0xFFF});
    set_palette(5, {0x000, 0x0F0, 0x0C0, 0x080});
    set_palette(6, {0x000, 0xFA0, 0xF60, 0xF00});
    set_palette(7, {0x000, 0x0AF, 0x06F, 0x00F});
    set_palette(8, {0x111, 0xFFF, 0xAAA, 0x555});
    set_palette(9, {0x400, 0xF44, 0xC22, 0x800});
    set_palette(10, {0x001, 0x4F4, 0x2C2, 0x080});
    set_palette(12, {0x000, 0xFF8, 0xCC4, 0x880});
    set_palette(13, {0x000, 0x8FF, 0x4CC, 0x088});
    set_palette(14, {0x000, 0xF8F, 0xC4C, 0x808});
  }
};

// Shade pool and palettes of the monochrome scenes: four opaque screen
// palettes that between them use all eight shades, two screen and one sprite
// palette with colour 0 transparent, two opaque sprite palettes.
void mono_scene(int schemeNumber) {
  ws_set_colour_scheme(machine().display, schemeNumber);
  // Shades 0-7 at levels 0, 2, 4, 6, 9, 11, 13, 15.
  cpu_writeport(machine(), port::PALMONO_POOL_0, 0x20);
  cpu_writeport(machine(), port::PALMONO_POOL_0 + 1, 0x64);
  cpu_writeport(machine(), port::PALMONO_POOL_0 + 2, 0xB9);
  cpu_writeport(machine(), port::PALMONO_POOL_0 + 3, 0xFD);
  const uint8_t palettes[16][2] = {
      {0x10, 0x32}, {0x54, 0x76}, {0x23, 0x01}, {0x67, 0x45},   // screen, opaque
      {0x00, 0x74}, {0x40, 0x06}, {0, 0}, {0, 0},              // screen, colour 0 transparent
      {0x70, 0x31}, {0x07, 0x46}, {0, 0}, {0, 0},              // sprites, opaque
      {0x00, 0x62}, {0, 0}, {0, 0}, {0, 0}};                   // sprites, transparent
  for (int p = 0; p < 16; ++p) {
    cpu_writeport(machine(), port::PALMONO_0 + 2 * p, palettes[p][0]);
    cpu_writeport(machine(), port::PALMONO_0 + 2 * p + 1, palettes[p][1]);
  }
}

TEST_F(SceneTest, MonochromeInEachColourScheme) {
  const char* const names[] = {"mono_white", "mono_amber", "mono_green", "mono_blue"};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(names[s]);
    clear_machine();
    out(port::MAP_BASE, (MAP2 / 0x800) << 4 | MAP1 / 0x800);
    mono_scene(s);
    put_tile_2bpp(1, STRIPES);
    put_tile_2bpp(2, RING);
    put_tile_2bpp(3, ARROW);
    for (int m = 0; m < 32; ++m)
      for (int c = 0; c < 32; ++c) put_map(MAP1, c, m, map_entry(1, (m / 3) & 3, (m / 12) & 1));
    clear_screen2();
    for (int m = 1; m < 17; m += 3)
      for (int c = 1; c < 27; c += 2) put_map(MAP2, c, m, map_entry(2, 4 + ((c / 2) & 1)));
    put_sprite(0, 3, 0, 20, 100);
    put_sprite(1, 3, 1, 30, 100, true);
    put_sprite(2, 3, 4, 40, 100, false, true);
    put_sprite(3, 3, 4, 50, 100, true, true);
    out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE);
    draw_frame();
    expect_matches_reference(names[s]);
  }
}

TEST_F(SceneTest, ColourTwoBitsPerPixel) {
  out(port::DISP_MODE, 0x80);
  colour_palettes();
  put_colour(0x2F, 0x024);
  out(port::BACK_COLOR, 0x2F);
  put_tile_2bpp(1, BRICK);
  put_tile_2bpp(2, ARROW);
  put_tile_2bpp(512 + 1, RING);  // the upper bank, at 0x4010
  for (int m = 0; m < 32; ++m)
    for (int c = 0; c < 32; ++c) {
      const bool bank = m >= 9;
      // Palette 4 on the right half: colour 0 shows the background colour.
      put_map(MAP1, c, m, map_entry(1, c < 14 ? m % 4 : 4, false, false, bank));
    }
  clear_screen2();
  for (int i = 0; i < 4; ++i)
    for (int c = 2; c < 26; c += 3)
      put_map(MAP2, c, 2 + 2 * i, map_entry(2, 6 + (c & 1), i & 1, i & 2));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE);
  draw_frame();
  expect_matches_reference("colour_2bpp");
}

// The same picture in both 4 bpp formats: one reference for the two.
class FourBppTest : public SceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FourBppTest, ColourFourBitsPerPixel) {
  const bool packed = GetParam();
  out(port::DISP_MODE, packed ? 0xE0 : 0xC0);
  auto put = packed ? &DisplayTest::put_tile_4bpp_packed : &DisplayTest::put_tile_4bpp_planar;
  set_ramp(0, 15, 4, 0);
  set_ramp(1, 0, 15, 6);
  set_ramp(2, 4, 8, 15);
  set_ramp(3, 15, 15, 15);
  set_ramp(8, 15, 0, 15);
  put_colour(0x3F, 0x0FFF);
  put_colour(0x07, 0x0235);
  out(port::BACK_COLOR, 0x07);
  put(1, GRADIENT);
  put(2, HALO);
  put(3, ARROW16);
  put(512 + 2, RING);  // upper bank at 0x8040, values 0-3
  for (int m = 0; m < 32; ++m)
    for (int c = 0; c < 32; ++c) {
      const int quadrant = (m >= 9) * 2 + (c >= 14);
      put_map(MAP1, c, m, map_entry(c == 13 || m == 8 ? 2 : 1, quadrant, c & 1, m & 1));
    }
  for (int c = 1; c < 27; c += 4) put_map(MAP2, c, 4, map_entry(2, 3, false, false, true));
  for (int c = 3; c < 27; c += 4) put_map(MAP2, c, 13, map_entry(2, 2));
  put_sprite(0, 3, 0, 100, 60);
  put_sprite(1, 3, 0, 112, 60, true);
  put_sprite(2, 3, 0, 100, 72, false, true);
  put_sprite(3, 3, 0, 112, 72, true, true);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE);
  draw_frame();
  expect_matches_reference("colour_4bpp");
}
INSTANTIATE_TEST_SUITE_P(Formats, FourBppTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Packed" : "Planar"; });

TEST_F(SceneTest, BothScreensScrolledWithFineScroll) {
  out(port::DISP_MODE, 0x80);
  colour_palettes();
  put_tile_2bpp(1, GRID);
  put_tile_2bpp(2, RING);
  put_tile_2bpp(3, CHECKER);
  // Map cells coloured by position, so that the scroll shows: palette by
  // column band, the checker on map row 0 and column 0 (where they wrap).
  for (int m = 0; m < 32; ++m)
    for (int c = 0; c < 32; ++c)
      put_map(MAP1, c, m, map_entry(m == 0 || c == 0 ? 3 : 1, (c / 4 + m / 4) % 4));
  clear_screen2();
  for (int m = 0; m < 32; m += 2)
    for (int c = 0; c < 32; c += 2) put_map(MAP2, c, m, map_entry(2, 4 + ((c + m) / 2) % 4));
  out(port::SCR1_X, 5);
  out(port::SCR1_Y, 250);
  out(port::SCR2_X, 13);
  out(port::SCR2_Y, 3);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE);
  draw_frame();
  expect_matches_reference("scrolled");
}

TEST_F(SceneTest, ScreenTwoWindowInsideAndOutside) {
  out(port::DISP_MODE, 0x80);
  colour_palettes();
  put_tile_2bpp(1, BRICK);
  put_tile_2bpp(2, STRIPES);
  fill_map(MAP1, map_entry(1, 1));
  fill_map(MAP2, map_entry(2, 0));
  out(port::SCR2_WIN_X0, 40);
  out(port::SCR2_WIN_Y0, 24);
  out(port::SCR2_WIN_X1, 183);
  out(port::SCR2_WIN_Y1, 119);
  const struct {
    uint8_t side;
    const char* name;
  } cases[] = {{0, "window_inside"}, {DISPLAY_SCR2_WIN_OUTSIDE, "window_outside"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SCR2_WIN_ENABLE | c.side);
    draw_frame();
    expect_matches_reference(c.name);
  }
}

TEST_F(SceneTest, SpritesClippedAtEveryEdgeAndOverlapping) {
  out(port::DISP_MODE, 0x80);
  colour_palettes();
  put_tile_2bpp(1, GRID);
  put_tile_2bpp(2, ARROW);
  put_tile_2bpp(3, RING);
  put_tile_2bpp(4, FRAME);
  fill_map(MAP1, map_entry(1, 0));
  int i = 0;
  // Opaque frames half off each edge; arrows off each corner.
  put_sprite(i++, 4, 1, 0xFC, 60);     // left: x -4
  put_sprite(i++, 4, 1, 220, 60);      // right
  put_sprite(i++, 4, 1, 100, 0xFC);    // top: y -4
  put_sprite(i++, 4, 1, 100, 140);     // bottom
  put_sprite(i++, 2, 4, 0xF9, 0xF9);   // top-left corner: one pixel
  put_sprite(i++, 2, 4, 221, 0xFA, true);          // top-right
  put_sprite(i++, 2, 4, 0xFB, 139, false, true);   // bottom-left
  put_sprite(i++, 2, 4, 219, 141, true, true);     // bottom-right
  put_sprite(i++, 4, 1, 0xE5, 30);     // x 229: not drawn
  put_sprite(i++, 4, 1, 0xE6, 30);     // x -26: not drawn
  put_sprite(i++, 4, 1, 50, 150);      // y 150: not drawn
  // Stacks: lower entries on top, opaque on the left, transparent on the right.
  put_sprite(i++, 4, 0, 60, 70);
  put_sprite(i++, 4, 1, 64, 73);
  put_sprite(i++, 4, 2, 68, 76);
  put_sprite(i++, 3, 4, 140, 70);
  put_sprite(i++, 3, 5, 144, 73);
  put_sprite(i++, 3, 6, 148, 76);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SPR_ENABLE);
  draw_frame();
  expect_matches_reference("sprites");
}

TEST_F(SceneTest, SpriteWindow) {
  out(port::DISP_MODE, 0x80);
  colour_palettes();
  put_tile_2bpp(1, GRID);
  put_tile_2bpp(2, RING);
  put_tile_2bpp(3, CHECKER);
  fill_map(MAP1, map_entry(1, 0));
  // Screen 2 marks the window's area.
  fill_map(MAP2, map_entry(3, 5));
  const uint8_t window[4] = {60, 40, 163, 103};
  for (int k = 0; k < 4; ++k) {
    out(static_cast<uint8_t>(port::SCR2_WIN_X0 + k), window[k]);
    out(static_cast<uint8_t>(port::SPR_WIN_X0 + k), window[k]);
  }
  // Rows of rings across the window's edges: the top row (astride its top
  // edge) drawn inside only, the bottom row (astride its bottom edge)
  // outside only, the middle row alternating.
  int i = 0;
  for (int x = 40; x < 190; x += 10) {
    put_sprite(i++, 2, 4, x, 36, false, false, false);
    put_sprite(i++, 2, 6, x, 100, false, false, true);
    put_sprite(i++, 2, 5, x, 66, false, false, (x / 10) & 1);
  }
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SCR2_WIN_ENABLE |
                              DISPLAY_SPR_ENABLE | DISPLAY_SPR_WIN_ENABLE);
  draw_frame();
  expect_matches_reference("sprite_window");
}

TEST_F(SceneTest, VerticalCartridge) {
  machine().display.verticalOrientation = 1;
  mono_scene(0);
  put_tile_2bpp(1, GRID);
  put_tile_2bpp(2, ARROW);
  fill_map(MAP1, map_entry(1, 0));
  // Arrows in the console picture's corners, each pointing at its corner;
  // the top-left one is darkest and bigger (four tiles).
  for (int k = 0; k < 4; ++k) put_sprite(k, 2, 0, 2 + 8 * (k & 1), 2 + 8 * (k >> 1));
  put_sprite(4, 2, 1, 214, 2, true);
  put_sprite(5, 2, 1, 2, 134, false, true);
  put_sprite(6, 2, 1, 214, 134, true, true);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SPR_ENABLE);
  draw_frame();
  expect_matches_reference("vertical");
}

}  // namespace
