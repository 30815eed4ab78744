// The colours each line of a frame is shown in: a palette written while the
// line counter reads Y colours line Y on and leaves the lines above, lines
// drawn with the LCD off are blank, and a frame whose palette never changed
// has one table.
#include <array>
#include <cstring>

#include "core/ws/io_ports.h"
#include "display_fixture.h"
#include "host/platform/picture_frame.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

class FrameColoursTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    use_both_maps();
    fill_map(MAP1, map_entry(1, 0));  // tile 1: colour 1 everywhere
    static const char* const ones[8] = {"11111111", "11111111", "11111111", "11111111",
                                        "11111111", "11111111", "11111111", "11111111"};
    put_tile_2bpp(1, ones);
    out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  }
  // Lines from..to - 1 drawn as the line loop draws them (line 0 starts the
  // frame, line 144 completes its colours).
  static void draw_lines(int from, int to) {
    for (int y = from; y < to; ++y) draw(y);
  }
  // The colour of pixel x on line y as shown.
  static Rgb shown(int y, int x = 0) {
    const uint8_t* rgb = ws_gpu_frameColours(machine().display).line(y)[line_pixels(y)[x]];
    return {rgb[0], rgb[1], rgb[2]};
  }
  static Rgb level(int k) {
    const uint8_t* c = machine().display.schemeRgb[k];
    return {c[0], c[1], c[2]};
  }
};

// Colour mode: palette 0's colour 1 rewritten while lines 40 and 100 run.
TEST_F(FrameColoursTest, APaletteRamWriteColoursItsLineAndTheLinesAfter) {
  out(port::DISP_MODE, 0x80);
  put_colour(1, 0x0F00);
  draw_lines(0, 41);
  put_colour(1, 0x00F0);  // the counter reads 40
  draw_lines(41, 101);
  put_colour(1, 0x000F);  // reads 100
  draw_lines(101, 145);
  EXPECT_EQ(shown(0), (Rgb{0xF0, 0, 0}));
  EXPECT_EQ(shown(39), (Rgb{0xF0, 0, 0}));
  EXPECT_EQ(shown(40), (Rgb{0, 0xF0, 0}));
  EXPECT_EQ(shown(99), (Rgb{0, 0xF0, 0}));
  EXPECT_EQ(shown(100), (Rgb{0, 0, 0xF0}));
  EXPECT_EQ(shown(143), (Rgb{0, 0, 0xF0}));
  EXPECT_EQ(ws_gpu_frameColours(machine().display).tableCount, 3);
  // Written in the vertical blank, a colour waits for the next frame; the
  // next frame, unchanged from its first line, needs one table.
  put_colour(1, 0x0FFF);
  EXPECT_EQ(shown(143), (Rgb{0, 0, 0xF0}));
  draw_frame();
  EXPECT_EQ(shown(0), (Rgb{0xF0, 0xF0, 0xF0}));
  EXPECT_EQ(shown(143), (Rgb{0xF0, 0xF0, 0xF0}));
  EXPECT_EQ(ws_gpu_frameColours(machine().display).tableCount, 1);
}

// Monochrome: palette 0 is used by lines 16-23 only and rewritten while
// line 23 runs. No later line uses it, yet line 23 shows the new shade;
// line 22 keeps the old one.
TEST_F(FrameColoursTest, MonochromePaletteWriteColoursItsLineWhenNoLaterLineUsesIt) {
  out(port::PALMONO_0, 0x10);  // colour 1: shade 1 (level 2)
  fill_map(MAP1, map_entry(1, 5));
  for (int c = 0; c < 32; ++c) put_map(MAP1, c, 2, map_entry(1, 0));  // map row 2: lines 16-23
  draw_lines(0, 24);
  out(port::PALMONO_0, 0x30);  // colour 1: shade 3 (level 6), the counter at 23
  draw_lines(24, 145);
  EXPECT_EQ(shown(16), level(2));
  EXPECT_EQ(shown(22), level(2));
  EXPECT_EQ(shown(23), level(6));
}

// The monochrome background (port 0x01's shade-table entry, drawn as
// palette 0's colours 8-15) is shown in that entry's shade, and a shade
// pool write recolours it from its line like any colour.
TEST_F(FrameColoursTest, MonochromeBackgroundShowsItsShade) {
  out(port::DISPLAY_CTRL, 0);
  out(port::BACK_COLOR, 0x35);  // entry 5 (the low three bits)
  draw_lines(0, 51);
  out(port::PALMONO_POOL_0 + 2, 0xF8);  // entry 5 to level 15, at line 50
  draw_lines(51, 145);
  EXPECT_EQ(line_pixels(0)[0], 8 + 5);
  EXPECT_EQ(shown(49), level(10));
  EXPECT_EQ(shown(50), level(15));
}

TEST_F(FrameColoursTest, ShadePoolWriteRecoloursFromItsLine) {
  out(port::PALMONO_0, 0x30);  // colour 1: shade 3 (level 6)
  draw_lines(0, 61);
  out(port::PALMONO_POOL_0 + 1, 0xC4);  // shade 3 to level 12, at line 60
  draw_lines(61, 145);
  EXPECT_EQ(shown(59), level(6));
  EXPECT_EQ(shown(60), level(12));
  EXPECT_EQ(shown(143), level(12));
}

// Lines composed with the LCD off show the LCD's lightest whatever the
// palette holds: the scheme's brightest level in monochrome, white in the
// colour modes, also in 4 bpp mode where all 256 indices are colours.
TEST_F(FrameColoursTest, LinesDrawnWithTheLcdOffAreBlank) {
  struct Case {
    uint8_t mode;
    int scheme;
    Rgb blank;
  };
  for (const Case c : {Case{0x00, 1, Rgb{}}, Case{0x80, 0, Rgb{0xF0, 0xF0, 0xF0}},
                       Case{0xE0, 2, Rgb{0xF0, 0xF0, 0xF0}}}) {
    SCOPED_TRACE(c.mode);
    ws_set_colour_scheme(machine().display, c.scheme);
    out(port::DISP_MODE, c.mode);
    for (int i = 0; i < 256; ++i) put_colour(i, 0x0123);
    const Rgb blank = c.mode == 0 ? level(0) : c.blank;
    draw_lines(0, 30);
    out(port::LCD_CTRL, 0);  // while line 29 runs: blank from line 30
    draw_lines(30, 100);
    out(port::LCD_CTRL, LCD_CTRL_DISPLAY_ON);
    draw_lines(100, 145);
    EXPECT_NE(shown(29), blank);
    EXPECT_EQ(shown(30), blank);
    EXPECT_EQ(shown(99, 223), blank);
    EXPECT_NE(shown(100), blank);
    EXPECT_EQ(shown(100), shown(29));
  }
}

// A vertical cartridge's blank line is blank in the turned picture (its
// column) and in the unturned copy the frame interface takes.
TEST_F(FrameColoursTest, BlankLinesOfAVerticalPictureAreBlankTurnedAndUnturned) {
  machine().display.verticalOrientation = 1;
  out(port::PALMONO_0, 0x30);  // colour 1: shade 3, not the blank's level 0
  draw_lines(0, 30);
  out(port::LCD_CTRL, 0);
  draw_lines(30, 145);
  const Rgb blank = level(0);
  const uint8_t* shown = frame();
  for (int x = 0; x < PICTURE_WIDTH; ++x) {
    const uint8_t turned =
        shown[(FRAME_TURNED_TOP + turned_row(x, 30)) * FRAME_WIDTH + FRAME_TURNED_LEFT + turned_column(x, 30)];
    ASSERT_EQ(turned, line_pixels(30)[x]) << x;
    const uint8_t* rgb = ws_gpu_frameColours(machine().display).line(30)[turned];
    ASSERT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), blank) << x;
  }
  const uint8_t* above = ws_gpu_frameColours(machine().display).line(29)[line_pixels(29)[0]];
  EXPECT_NE((Rgb{above[0], above[1], above[2]}), blank);
}

}  // namespace
