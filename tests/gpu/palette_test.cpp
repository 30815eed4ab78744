// The colour table: scheme levels, the monochrome shade pool and palettes,
// and palette RAM words.
#include <array>
#include <cstring>

#include "core/ws/io_ports.h"
#include "display_fixture.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb rgb(const uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }
Rgb entry(int i) { return rgb(machine().display.paletteRgb[i]); }
Rgb level(int k) { return rgb(machine().display.schemeRgb[k]); }
Rgb shade(int n) { return rgb(machine().display.shadeRgb[n]); }

class PaletteTest : public DisplayTest {};

TEST_F(PaletteTest, SchemesGiveTheirSixteenLevels) {
  // Red, green, blue per level, brightest first, for white, amber, green, blue.
  static const uint32_t table[16][4] = {
      {0xF0F0F0, 0x909000, 0x30D030, 0x009090}, {0xE0E0E0, 0x808000, 0x20C020, 0x008080},
      {0xD0D0D0, 0x707000, 0x20B020, 0x007070}, {0xC0C0C0, 0x707000, 0x20A020, 0x007070},
      {0xB0B0B0, 0x606000, 0x209020, 0x006060}, {0xA0A0A0, 0x606000, 0x209020, 0x006060},
      {0x909090, 0x505000, 0x108010, 0x005050}, {0x808080, 0x404000, 0x107010, 0x004040},
      {0x707070, 0x404000, 0x106010, 0x004040}, {0x606060, 0x303000, 0x105010, 0x003030},
      {0x505050, 0x303000, 0x104010, 0x003030}, {0x404040, 0x202000, 0x003000, 0x002020},
      {0x303030, 0x101000, 0x002000, 0x001010}, {0x202020, 0x101000, 0x001000, 0x001010},
      {0x101010, 0x000000, 0x000000, 0x000000}, {0x000000, 0x000000, 0x000000, 0x000000},
  };
  // Numbers outside 1-3 are white.
  const int schemes[] = {0, 1, 2, 3, 4, -1};
  for (int s : schemes) {
    ws_set_colour_scheme(machine().display, s);
    const int column = (s >= 1 && s <= 3) ? s : 0;
    for (int k = 0; k < 16; ++k) {
      const uint32_t want = table[k][column];
      EXPECT_EQ(level(k), (Rgb{uint8_t(want >> 16), uint8_t(want >> 8), uint8_t(want)}))
          << "scheme " << s << " level " << k;
    }
  }
}

TEST_F(PaletteTest, MonochromeColourGoesThroughShadeNumberAndLevel) {
  ws_set_colour_scheme(machine().display, 2);
  out(port::PALMONO_POOL_0 + 1, 0xFD);  // shade 2: level 13, shade 3: level 15
  out(port::PALMONO_POOL_0 + 3, 0x0E);  // shade 6: level 14, shade 7: level 0
  EXPECT_EQ(shade(2), level(13));
  EXPECT_EQ(shade(3), (Rgb{0, 0, 0}));
  // Palette 3: colour 0 shade 7, colour 1 shade 0 (bits 3 and 7 ignored),
  // colour 2 shade 2, colour 3 shade 6.
  out(port::PALMONO_0 + 6, 0x8F);
  out(port::PALMONO_0 + 7, 0x6A);
  ws_gpu_refreshMonoPalette(machine(), 3);
  EXPECT_EQ(entry(48), (Rgb{0x30, 0xD0, 0x30}));
  EXPECT_EQ(entry(49), shade(0));
  EXPECT_EQ(entry(50), level(13));
  EXPECT_EQ(entry(51), (Rgb{0, 0, 0}));
  EXPECT_EQ(machine().display.monoPaletteDirty & (1u << 3), 0u);
}

TEST_F(PaletteTest, PaletteIsRebuiltOnlyWhenMarked) {
  out(port::PALMONO_0, 0x10);
  out(port::PALMONO_0 + 1, 0x32);
  ws_gpu_refreshMonoPalette(machine(), 0);
  const Rgb before = entry(1);
  // A clean palette is not rebuilt, even though the shade table changed
  // behind its back.
  std::memset(machine().display.shadeRgb[1], 0x77, 3);
  ws_gpu_refreshMonoPalette(machine(), 0);
  EXPECT_EQ(entry(1), before);
  // Writing a palette port marks just that palette; a pool write marks all.
  machine().display.monoPaletteDirty = 0;
  out(port::PALMONO_0 + 5, 0x00);
  EXPECT_EQ(machine().display.monoPaletteDirty, 1u << 2);
  out(port::PALMONO_POOL_0, 0x31);
  EXPECT_EQ(machine().display.monoPaletteDirty, 0xFFFFFFFFu);
}

TEST_F(PaletteTest, ColourModeReadsMarkedPalettesBackFromPaletteRam) {
  put_colour(0, 0x0ABC);
  // Monochrome: palette 0's shades go over the table's first colours.
  out(port::PALMONO_0, 0x77);
  ws_gpu_refreshMonoPalette(machine(), 0);
  EXPECT_EQ(entry(0), shade(7));
  // The mode write marks every palette; in colour mode a marked palette is
  // read back from palette RAM, not left with the monochrome colours.
  out(port::DISP_MODE, 0xC0);
  ws_gpu_refreshMonoPalette(machine(), 0);
  EXPECT_EQ(machine().display.monoPaletteDirty & 1u, 0u);
  EXPECT_EQ(entry(0), (Rgb{0xA0, 0xB0, 0xC0}));
  // Back in mode 0 the marked palette takes its shades again.
  out(port::DISP_MODE, 0x00);
  ws_gpu_refreshMonoPalette(machine(), 0);
  EXPECT_EQ(entry(0), shade(7));
}

TEST_F(PaletteTest, PaletteRamWordsBecomeColours) {
  struct Case {
    uint16_t address;
    uint16_t word;
    int index;
    Rgb rgb;
  };
  const Case cases[] = {
      {0xFE02, 0xF123, 1, {0x10, 0x20, 0x30}},  // bits 15-12 ignored
      {0xFE04, 0x0FFF, 2, {0xF0, 0xF0, 0xF0}},
      {0xFFFE, 0x0F00, 255, {0xF0, 0x00, 0x00}},
      {0xFE80, 0x00F0, 64, {0x00, 0xF0, 0x00}},
  };
  for (const Case& c : cases) {
    put_colour((c.address - 0xFE00) / 2, c.word);
    EXPECT_EQ(entry(c.index), c.rgb) << "word 0x" << std::hex << c.word;
  }
  // Changing only the low byte rebuilds from it and the high byte in RAM.
  poke(0xFE02, 0x45);
  EXPECT_EQ(entry(1), (Rgb{0x10, 0x40, 0x50}));
  // So does changing only the high byte.
  poke(0xFE03, 0x07);
  EXPECT_EQ(entry(1), (Rgb{0x70, 0x40, 0x50}));
  // Rewriting a byte with its value does nothing.
  machine().display.paletteRgb[1][0] = 0x11;
  poke(0xFE03, 0x07);
  EXPECT_EQ(entry(1)[0], 0x11);
}

}  // namespace
