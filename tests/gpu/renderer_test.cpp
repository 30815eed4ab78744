// One line at a time: which colour index lands in which column.
#include <cstring>
#include <vector>

#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "display_fixture.h"
#include "host/platform/picture_frame.h"

namespace {


// Pixel value i + 1 in column i (4 bpp), and row r + 1 in every column of row r.
const char* const COLUMNS_4BPP[8] = {"12345678", "12345678", "12345678", "12345678",
                                     "12345678", "12345678", "12345678", "12345678"};
const char* const ROWS_4BPP[8] = {"11111111", "22222222", "33333333", "44444444",
                                  "55555555", "66666666", "77777777", "88888888"};
const char* const SOLID[4][8] = {
    {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
    {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"},
    {"22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222"},
    {"33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333", "33333333"},
};

class RendererTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    use_both_maps();
  }
  static std::vector<uint8_t> line(int y) { return {line_pixels(y), line_pixels(y) + PICTURE_WIDTH}; }
  // Columns of line y that hold index.
  static std::vector<int> columns_with(int y, uint8_t index) {
    std::vector<int> result;
    for (int x = 0; x < PICTURE_WIDTH; ++x)
      if (line_pixels(y)[x] == index) result.push_back(x);
    return result;
  }
  static std::vector<int> range(int lo, int hi) {
    std::vector<int> r;
    for (int x = lo; x <= hi; ++x) r.push_back(x);
    return r;
  }
};

TEST_F(RendererTest, SkippedFramesAndBlankLinesWriteNothing) {
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE);
  const int before = machine().display.gputime;
  draw(10, 0);
  EXPECT_EQ(machine().display.gputime, before);
  for (int y = 144; y < 159; ++y) draw(y);
  const uint8_t* shown = frame();
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(shown[i], BORDER_INDEX) << "byte " << i;
}

// With a drawing clock (the window's run report) a line is drawn as without
// one, and its time is counted: screen 1 on or every layer off, on the
// frame's first line and on another.
TEST_F(RendererTest, ALineDrawnOnTheDrawingClockIsTheSame) {
  static uint64_t now = 0;
  fill_map(MAP1, map_entry(0, 1));
  out(port::BACK_COLOR, 0x03);
  for (const uint8_t layers : {uint8_t(0), DISPLAY_SCR1_ENABLE}) {
    out(port::DISPLAY_CTRL, layers);
    for (const int y : {0, 70}) {
      std::vector<uint8_t> drawn[2];
      for (const bool clocked : {false, true}) {
        machine().display.gpuClock = clocked ? +[] { return now += 2; } : nullptr;
        std::memset(machine().display.picture[y], BORDER_INDEX, PICTURE_WIDTH);
        const int before = machine().display.gputime;
        draw(y);
        EXPECT_EQ(machine().display.gputime - before, clocked ? 2 : 0);
        drawn[clocked] = line(y);
      }
      machine().display.gpuClock = nullptr;
      EXPECT_EQ(drawn[1], drawn[0]) << int(layers) << " line " << y;
      EXPECT_NE(drawn[0][0], BORDER_INDEX);
    }
  }
}

// Bit 3 of each map base exists only in colour mode, where RAM reaches 64 KiB.
TEST_F(RendererTest, MapBaseHasThreeBitsInMonochromeMode) {
  fill_map(MAP1, map_entry(0, 1));
  fill_map(MAP1 + 0x4000, map_entry(0, 2));
  out(port::MAP_BASE, 0x0A);  // screen 1: base 2, plus bit 3
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  draw(0);
  EXPECT_EQ(line(0), std::vector<uint8_t>(224, 16));  // palette 1, from 0x1000
  out(port::DISP_MODE, 0x80);
  draw(1);
  EXPECT_EQ(line(1), std::vector<uint8_t>(224, 32));  // palette 2, from 0x5000
}

TEST_F(RendererTest, WithoutScreenOneTheLineIsBackground) {
  out(port::DISPLAY_CTRL, 0);
  out(port::BACK_COLOR, 0x35);
  draw(0);
  // Monochrome: shade-table entry 5 (0x01's low three bits), shown through
  // palette 0's colour 8 + 5.
  EXPECT_EQ(line(0), std::vector<uint8_t>(224, 8 + 5));
  out(port::DISP_MODE, 0xC0);
  draw(143);
  EXPECT_EQ(line(143), std::vector<uint8_t>(224, 0x35));
  EXPECT_EQ(line_pixels(142)[223], BORDER_INDEX) << "the line above, not drawn, keeps its pixels";
}

TEST_F(RendererTest, ScreenOneScrollsByPixelsAndWraps) {
  // Mode 7, map column c uses palette c & 15; pixel i of a tile shows i + 1.
  out(port::DISP_MODE, 0xE0);
  put_tile_4bpp_packed(1, COLUMNS_4BPP);
  put_tile_4bpp_packed(2, ROWS_4BPP);
  for (int c = 0; c < 32; ++c)
    for (int m = 0; m < 32; ++m) put_map(MAP1, c, m, map_entry(m == 0 ? 2 : 1, c & 15));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  for (int scrollX : {0, 5, 252}) {
    out(port::SCR1_X, static_cast<uint8_t>(scrollX));
    out(port::SCR1_Y, 0x40);
    draw(3);
    std::vector<uint8_t> want;
    for (int x = 0; x < 224; ++x) {
      const int sx = (scrollX + x) & 0xFF;
      want.push_back(static_cast<uint8_t>(16 * ((sx >> 3) & 15) + (sx & 7) + 1));
    }
    EXPECT_EQ(line(3), want) << "scroll x " << scrollX;
    // The lines before and after, not drawn, keep their pixels.
    EXPECT_EQ(line_pixels(2)[223], BORDER_INDEX);
    EXPECT_EQ(line_pixels(4)[0], BORDER_INDEX);
  }
  // Scroll y 250 on line 10: the map wraps to row 0, tile row 4.
  out(port::SCR1_X, 0);
  out(port::SCR1_Y, 250);
  draw(10);
  EXPECT_EQ(line(10)[0], 5);
  EXPECT_EQ(line(10)[223], 16 * 11 + 5);
}

TEST_F(RendererTest, ColourZeroIsOpaqueOrBackgroundByModeAndPalette) {
  struct Case {
    uint8_t mode;
    int palette;
    uint8_t want;
  };
  const Case cases[] = {
      {0x00, 2, 32},    // mode 0, palette without bit 2: opaque
      {0x00, 5, 8 + 5}, // bit 2: the background, shade entry 0x35 & 7 in mode 0
      {0x80, 3, 48},    // colour 2 bpp
      {0x80, 12, 0x35}, // colour modes: the background port
      {0xC0, 2, 0x35},  // 4 bpp: colour 0 always transparent
      {0xE0, 0, 0x35},
  };
  out(port::BACK_COLOR, 0x35);
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  for (const Case& c : cases) {
    out(port::DISP_MODE, c.mode);
    fill_map(MAP1, map_entry(0, c.palette));
    draw(20);
    EXPECT_EQ(line(20), std::vector<uint8_t>(224, c.want))
        << "mode port 0x" << std::hex << int(c.mode) << " palette " << std::dec << c.palette;
  }
}

TEST_F(RendererTest, ScreenTwoWindowInsideOrOutside) {
  // Screen 1 all index 16, screen 2 all index 33 (mode 0, opaque palettes).
  put_tile_2bpp(1, SOLID[1]);
  fill_map(MAP1, map_entry(0, 1));
  fill_map(MAP2, map_entry(1, 2));
  struct Case {
    const char* what;
    uint8_t ctrlBits;
    int left, top, right, bottom, line;
    std::vector<int> columns;
  };
  constexpr uint8_t ON = DISPLAY_SCR2_WIN_ENABLE;
  constexpr uint8_t OUTSIDE = DISPLAY_SCR2_WIN_ENABLE | DISPLAY_SCR2_WIN_OUTSIDE;
  const Case cases[] = {
      {"window off", 0, 16, 10, 31, 20, 5, range(0, 223)},
      {"inside, line above the window", ON, 16, 10, 31, 20, 9, {}},
      {"outside, line above the window", OUTSIDE, 16, 10, 31, 20, 9, range(0, 223)},
      {"inside, top line", ON, 16, 10, 31, 20, 10, range(16, 31)},
      {"inside, bottom line", ON, 16, 10, 31, 20, 20, range(16, 31)},
      {"inside, below", ON, 16, 10, 31, 20, 21, {}},
      {"outside, inside line", OUTSIDE, 16, 10, 31, 20, 15, [] {
         std::vector<int> v = range(0, 15);
         for (int x = 32; x < 224; ++x) v.push_back(x);
         return v;
       }()},
      {"inside, left past right", ON, 40, 0, 30, 143, 50, {}},
      {"outside, left past right", OUTSIDE, 40, 0, 30, 143, 50, range(0, 223)},
      {"inside, right edge past the picture", ON, 200, 0, 250, 143, 50, range(200, 223)},
      {"outside, window from column 0", OUTSIDE, 0, 0, 223, 143, 50, {}},
      {"outside, window past the picture", OUTSIDE, 224, 0, 255, 143, 50, range(0, 223)},
  };
  for (const Case& c : cases) {
    out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | c.ctrlBits);
    out(port::SCR2_WIN_X0, static_cast<uint8_t>(c.left));
    out(port::SCR2_WIN_Y0, static_cast<uint8_t>(c.top));
    out(port::SCR2_WIN_X1, static_cast<uint8_t>(c.right));
    out(port::SCR2_WIN_Y1, static_cast<uint8_t>(c.bottom));
    draw(c.line);
    EXPECT_EQ(columns_with(c.line, 33), c.columns) << c.what;
    EXPECT_EQ(columns_with(c.line, 16).size() + c.columns.size(), 224u) << c.what;
  }
}

TEST_F(RendererTest, ScreenTwoTransparencyShowsScreenOne) {
  // Screen 2 palette 6 (bit 2) with a tile of columns 0,1,2,3,0,1,2,3.
  static const char* const stripes[8] = {"01230123", "01230123", "01230123", "01230123",
                                         "01230123", "01230123", "01230123", "01230123"};
  put_tile_2bpp(1, stripes);
  fill_map(MAP1, map_entry(0, 1));
  fill_map(MAP2, map_entry(1, 6));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE);
  // A fine scroll (the layer still ends at column 223), and one whose line
  // wraps past the map's right edge at column 56.
  for (const int scrollX : {3, 200}) {
    out(port::SCR2_X, static_cast<uint8_t>(scrollX));
    draw(0);
    for (int x = 0; x < 224; ++x) {
      const int v = (x + scrollX) & 3;
      ASSERT_EQ(line(0)[x], v == 0 ? 16 : 96 + v) << "scroll " << scrollX << " column " << x;
    }
  }
  EXPECT_EQ(line_pixels(1)[0], BORDER_INDEX);
}

class SpriteTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    out(port::DISP_MODE, 0xE0);
    put_tile_4bpp_packed(1, COLUMNS_4BPP);
    put_tile_4bpp_packed(2, ROWS_4BPP);
    out(port::BACK_COLOR, 0x00);
    out(port::DISPLAY_CTRL, DISPLAY_SPR_ENABLE);
  }
  // Columns where sprite palette 8 shows, each with its pixel value.
  static std::vector<std::pair<int, int>> sprite_pixels(int y) {
    std::vector<std::pair<int, int>> result;
    for (int x = 0; x < 224; ++x)
      if (line_pixels(y)[x] >= 0x80) result.push_back({x, line_pixels(y)[x] - 0x80});
    return result;
  }
};

// A loaded state brings its own latched sprite table and marks every tile
// (all of the display's memory may differ): the lines drawn after it show
// that table's sprites, not those drawn before it was loaded.
TEST_F(SpriteTest, TheTableALoadedStateBringsIsDrawn) {
  put_sprite(0, 1, 0, 10, 30);
  draw(30);
  ASSERT_EQ(sprite_pixels(30).front(), std::make_pair(10, 1));
  machine().ws.spriteTable[3] = 50;  // as the state's bytes are copied in
  ws_tileCache_markAll(machine().display);
  draw(30);
  EXPECT_EQ(sprite_pixels(30).front(), std::make_pair(50, 1));
}

TEST_F(SpriteTest, HorizontalPositionsWrapAndClip) {
  struct Case {
    int x;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}}},
      {0xF9, {{0, 8}}},  // -7: only pixel 7, at column 0
      {0xF8, {}},        // -8
      {0xE5, {}},        // 229: past the picture
      {0xE6, {}},        // -26
      {220, {{220, 1}, {221, 2}, {222, 3}, {223, 4}}},
      {216, {{216, 1}, {217, 2}, {218, 3}, {219, 4}, {220, 5}, {221, 6}, {222, 7}, {223, 8}}},
      {217, {{217, 1}, {218, 2}, {219, 3}, {220, 4}, {221, 5}, {222, 6}, {223, 7}}},
      {224, {}},
  };
  for (const Case& c : cases) {
    put_sprite(0, 1, 0, c.x, 30);
    draw(30);
    EXPECT_EQ(sprite_pixels(30), c.pixels) << "x " << c.x;
    // The lines before and after, not drawn, keep their pixels.
    EXPECT_EQ(line_pixels(29)[223], BORDER_INDEX) << "x " << c.x;
    EXPECT_EQ(line_pixels(31)[0], BORDER_INDEX) << "x " << c.x;
  }
}

TEST_F(SpriteTest, VerticalPositionsWrap) {
  struct Case {
    int y;
    std::vector<std::pair<int, int>> lineRows;  // line, tile row + 1
  };
  const Case cases[] = {
      {0xF9, {{0, 8}}},  // -7: only line 0, with its last row
      {0, {{0, 1}, {1, 2}, {7, 8}}},
      {140, {{140, 1}, {143, 4}}},
      {150, {}},  // stands for itself, below the picture
      {151, {}},  // -105
  };
  for (const Case& c : cases) {
    std::memset(machine().display.picture, BORDER_INDEX, sizeof machine().display.picture);
    put_sprite(0, 2, 0, 100, c.y);
    draw_frame();
    std::vector<std::pair<int, int>> seen;
    for (int y = 0; y < 144; ++y) {
      auto pixels = sprite_pixels(y);
      if (pixels.empty()) continue;
      EXPECT_EQ(pixels.size(), 8u);
      if (y == 0 || y == 1 || y == 7 || y == 140 || y == 143) seen.push_back({y, pixels[0].second});
    }
    EXPECT_EQ(seen, c.lineRows) << "y " << c.y;
  }
}

TEST_F(SpriteTest, LowerEntriesAreOnTopAndSpritesCoverBothScreens) {
  put_tile_4bpp_packed(3, SOLID[3]);
  fill_map(MAP1, map_entry(3, 1));
  fill_map(MAP2, map_entry(3, 2));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE);
  put_sprite(0, 3, 1, 10, 0);  // palette 9
  put_sprite(1, 3, 2, 14, 0);  // palette 10
  // Bit 13 ("behind screen 2" on the console) is not consulted.
  machine().ws.spriteTable[4 * 1 + 1] |= 0x20;
  ws_gpu_spriteTableChanged(machine().display);
  draw(0);
  EXPECT_EQ(columns_with(0, 0x93), range(10, 17));
  EXPECT_EQ(columns_with(0, 0xA3), range(18, 21));
  EXPECT_EQ(columns_with(0, 0x23).size(), 224u - 12u);
}

TEST_F(SpriteTest, MonochromeSpritePalettesAndTransparency) {
  out(port::DISP_MODE, 0x00);
  put_tile_2bpp(1, SOLID[0]);
  fill_map(MAP1, map_entry(0, 1));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE | DISPLAY_SPR_ENABLE);
  put_sprite(0, 1, 3, 0, 0);  // palette 11: colour 0 opaque
  put_sprite(1, 1, 4, 8, 0);  // palette 12: colour 0 transparent
  draw(0);
  EXPECT_EQ(columns_with(0, 176), range(0, 7));
  EXPECT_EQ(columns_with(0, 16), range(8, 223));
}

TEST_F(SpriteTest, SpriteWindowChoosesInsideOrOutside) {
  constexpr uint8_t WINDOW = DISPLAY_SPR_ENABLE | DISPLAY_SPR_WIN_ENABLE;
  struct Case {
    const char* what;
    uint8_t ctrl;
    int left, top, right, bottom;
    bool outside;
    int line;
    std::vector<int> columns;  // of a sprite at x 36-43
  };
  const Case cases[] = {
      {"window off", DISPLAY_SPR_ENABLE, 40, 0, 50, 143, true, 50, range(36, 43)},
      {"inside sprite", WINDOW, 40, 0, 50, 143, false, 50, range(40, 43)},
      {"outside sprite", WINDOW, 40, 0, 50, 143, true, 50, range(36, 39)},
      {"inside sprite, line below", WINDOW, 40, 0, 50, 49, false, 50, {}},
      {"outside sprite, line below", WINDOW, 40, 0, 50, 49, true, 50, range(36, 43)},
      {"left equals right: window off", WINDOW, 40, 0, 40, 143, true, 50, range(36, 43)},
      {"inside, left past right", WINDOW, 45, 0, 38, 143, false, 50, {}},
      {"outside, left past right", WINDOW, 45, 0, 38, 143, true, 50, range(36, 43)},
      {"outside, window edges inside the sprite", WINDOW, 38, 0, 41, 143, true, 50,
       {36, 37, 42, 43}},
  };
  for (const Case& c : cases) {
    out(port::DISPLAY_CTRL, c.ctrl);
    out(port::SPR_WIN_X0, static_cast<uint8_t>(c.left));
    out(port::SPR_WIN_Y0, static_cast<uint8_t>(c.top));
    out(port::SPR_WIN_X1, static_cast<uint8_t>(c.right));
    out(port::SPR_WIN_Y1, static_cast<uint8_t>(c.bottom));
    put_sprite(0, 1, 0, 36, c.line - 2, false, false, c.outside);
    draw(c.line);
    std::vector<int> columns;
    for (auto [x, v] : sprite_pixels(c.line)) columns.push_back(x);
    EXPECT_EQ(columns, c.columns) << c.what;
  }
}

TEST_F(RendererTest, VerticalCartridgesAreTurnedAnticlockwise) {
  out(port::DISP_MODE, 0xE0);
  machine().display.verticalOrientation = 1;
  static const char* const corner[8] = {"10000002", "00000000", "00000000", "00000000",
                                        "00000000", "00000000", "00000000", "30000004"};
  put_tile_4bpp_packed(1, corner);
  // Tile at the top-left and bottom-right of the picture.
  put_map(MAP1, 0, 0, map_entry(1, 1));
  put_map(MAP1, 27, 17, map_entry(1, 2));
  out(port::DISPLAY_CTRL, DISPLAY_SCR1_ENABLE);
  draw_frame();
  const uint8_t* shown = frame();
  EXPECT_EQ(shown[232 * 320 + 88], 0x11);        // x 0, line 0
  EXPECT_EQ(shown[225 * 320 + 88], 0x12);        // x 7, line 0
  EXPECT_EQ(shown[232 * 320 + 95], 0x13);        // x 0, line 7
  EXPECT_EQ(shown[9 * 320 + 231], 0x24);         // x 223, line 143
  for (int y = 0; y < PICTURE_HEIGHT; ++y)
    for (int x = 0; x < PICTURE_WIDTH; ++x)
      ASSERT_EQ(shown[(FRAME_TURNED_TOP + turned_row(x, y)) * FRAME_WIDTH + FRAME_TURNED_LEFT +
                      turned_column(x, y)],
                line_pixels(y)[x]);
  for (int i = 0; i < 320 * 240; ++i) {
    const int row = i / 320, column = i % 320;
    if (row < 9 || row > 232 || column < 88 || column > 231) {
      ASSERT_EQ(shown[i], BORDER_INDEX) << i;
    }
  }
}

}  // namespace
