// The decoded-tile cache: row formats, lookups with flips and banks, and
// which writes make a slot decode again.
#include <cstring>
#include <vector>

#include "core/ws/io_ports.h"
#include "display_fixture.h"

namespace {

class TileCacheTest : public DisplayTest {
 protected:
  static std::vector<uint8_t> row_of(int tile, int row, int vflip = 0, int hflip = 0, int bank = 0) {
    const uint8_t* p = ws_tileCache_getTileRow(machine(), tile, row, vflip, hflip, bank);
    return {p, p + 8};
  }
  static std::vector<int> dirty_slots() {
    std::vector<int> slots;
    for (int s = 0; s < WS_TILE_SLOTS; ++s)
      if (machine().display.tileDirty[s]) slots.push_back(s);
    return slots;
  }
};

using Row = std::vector<uint8_t>;

struct DecodeCase {
  uint8_t modePort;  // value written to the display-mode port
  std::vector<uint8_t> bytes;
  Row pixels;
};

TEST_F(TileCacheTest, DecodesRowsOfEachFormatInBothOrientations) {
  const DecodeCase cases[] = {
      {0x00, {0x80, 0x80}, {3, 0, 0, 0, 0, 0, 0, 0}},
      {0x00, {0x55, 0xAA}, {2, 1, 2, 1, 2, 1, 2, 1}},
      {0x00, {0x01, 0x00}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {0x80, {0x0F, 0xF0}, {2, 2, 2, 2, 1, 1, 1, 1}},  // colour 2 bpp: same layout
      {0xC0, {0x80, 0x00, 0x00, 0x80}, {9, 0, 0, 0, 0, 0, 0, 0}},
      {0xC0, {0x0F, 0x33, 0x55, 0xFF}, {8, 12, 10, 14, 9, 13, 11, 15}},
      {0xE0, {0x12, 0x34, 0x56, 0x78}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {0xE0, {0xF0, 0x0E, 0xD0, 0x0C}, {15, 0, 0, 14, 13, 0, 0, 12}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode port 0x" << std::hex << int(c.modePort));
    out(port::DISP_MODE, c.modePort);
    const bool fourBpp = c.bytes.size() == 4;
    const uint16_t rowAddress = static_cast<uint16_t>((fourBpp ? 0x4000 + 32 * 5 : 0x2000 + 16 * 5) +
                                                      3 * c.bytes.size());
    for (size_t i = 0; i < c.bytes.size(); ++i) poke(static_cast<uint16_t>(rowAddress + i), c.bytes[i]);
    EXPECT_EQ(row_of(5, 3), c.pixels);
    const Row mirrored(c.pixels.rbegin(), c.pixels.rend());
    EXPECT_EQ(row_of(5, 3, 0, 0x4000), mirrored);
  }
}

TEST_F(TileCacheTest, FlipsPickRowsAndOrientation) {
  static const char* const art[8] = {"10000000", "22000000", "33300000", "01110000",
                                     "00222000", "00033300", "00000110", "00000021"};
  put_tile_2bpp(9, art);
  EXPECT_EQ(row_of(9, 0, 0x8000, 0), (Row{0, 0, 0, 0, 0, 0, 2, 1}));
  EXPECT_EQ(row_of(9, 2, 0, 0), (Row{3, 3, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(row_of(9, 2, 0, 1), (Row{0, 0, 0, 0, 0, 3, 3, 3}));
  // Both flips: the mirrored row 7 - row.
  EXPECT_EQ(row_of(9, 1, 1, 1), (Row{0, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(TileCacheTest, ChangedBytesMarkTheSlotOfTheirAddress) {
  struct Case {
    uint16_t address;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {0x0000, {}},
      {0x1FFF, {}},
      {0x2000, {0}},
      {0x201F, {1}},
      {0x3FFF, {511}},
      // 32-byte slots; the colour 2 bpp mode's upper bank (16-byte tiles at
      // 0x4000-0x5FFF) is marked as well.
      {0x4000, {0, 512}},
      {0x4030, {1, 515}},
      {0x5FFF, {255, 1023}},
      {0x6000, {256}},
      {0x7FFF, {511}},
      {0x8000, {512}},
      {0x8020, {513}},
      {0xBFFF, {1023}},
      {0xC000, {}},
      {0xFDFF, {}},
      {0xFE00, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "address 0x" << std::hex << c.address);
    std::memset(machine().display.tileDirty, 0, sizeof machine().display.tileDirty);
    poke(c.address, static_cast<uint8_t>(machine().ws.ram[c.address] + 1));
    EXPECT_EQ(dirty_slots(), c.slots);
  }
}

TEST_F(TileCacheTest, RewritingTheSameByteKeepsTheCachedRow) {
  poke(0x2000 + 16 * 3, 0xFF);
  EXPECT_EQ(row_of(3, 0), (Row{1, 1, 1, 1, 1, 1, 1, 1}));
  // Rewrite the byte with what it holds while its neighbour changes behind
  // the cache's back: the slot stays clean, so the old decoding is returned.
  machine().ws.ram[0x2000 + 16 * 3 + 1] = 0xFF;
  poke(0x2000 + 16 * 3, 0xFF);
  EXPECT_EQ(machine().display.tileDirty[3], 0);
  EXPECT_EQ(row_of(3, 0), (Row{1, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(TileCacheTest, StackWritesIntoTileMemoryLeaveTheCacheAlone) {
  poke(0x2000 + 16 * 7 + 4, 0xF0);
  EXPECT_EQ(row_of(7, 2), (Row{1, 1, 1, 1, 0, 0, 0, 0}));
  // A push stores straight into RAM, past the memory-write path.
  machine().ws.ram[0x2000 + 16 * 7 + 4] = 0x0F;
  machine().ws.ram[0x2000 + 16 * 7 + 5] = 0x0F;
  EXPECT_EQ(row_of(7, 2), (Row{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(row_of(7, 2, 0, 1), (Row{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST_F(TileCacheTest, ModeWriteDecodesAgainInTheNewFormat) {
  // Tile 2 in the 2 bpp area and in the 4 bpp area hold different rows.
  poke(0x2000 + 16 * 2, 0x80);
  poke(0x4000 + 32 * 2, 0x01);
  poke(0x4000 + 32 * 2 + 3, 0x01);
  EXPECT_EQ(row_of(2, 0), (Row{1, 0, 0, 0, 0, 0, 0, 0}));
  out(port::DISP_MODE, 0xC0);
  EXPECT_EQ(row_of(2, 0), (Row{0, 0, 0, 0, 0, 0, 0, 9}));
  // Writing the mode it already has still marks every slot.
  machine().ws.ram[0x4000 + 32 * 2 + 1] = 0x01;
  out(port::DISP_MODE, 0xC0);
  EXPECT_EQ(row_of(2, 0), (Row{0, 0, 0, 0, 0, 0, 0, 11}));
  out(port::DISP_MODE, 0xE0);
  EXPECT_EQ(row_of(2, 0), (Row{0, 1, 0, 1, 0, 0, 0, 1}));
}

TEST_F(TileCacheTest, BankBitSelectsUpperSlotsOnlyInColourModes) {
  poke(0x2000 + 16 * 4, 0xC0);   // slot 4 in 2 bpp
  poke(0x4000 + 16 * 4, 0x03);   // slot 516 in colour 2 bpp
  poke(0x4000 + 16 * 4 + 1, 0x03);
  EXPECT_EQ(ws_tileCache_getTileRow(machine(), 4, 0, 0, 0, 0x2000),
            ws_tileCache_getTileRow(machine(), 4, 0, 0, 0, 0));
  EXPECT_EQ(row_of(4, 0, 0, 0, 0x2000), (Row{1, 1, 0, 0, 0, 0, 0, 0}));
  out(port::DISP_MODE, 0x80);
  EXPECT_EQ(row_of(4, 0, 0, 0, 0x2000), (Row{0, 0, 0, 0, 0, 0, 3, 3}));
  // A later write to that upper-bank tile is seen.
  poke(0x4000 + 16 * 4 + 1, 0x00);
  EXPECT_EQ(row_of(4, 0, 0, 0, 0x2000), (Row{0, 0, 0, 0, 0, 0, 1, 1}));
  // Mode 6: the upper bank lies at 0x8000.
  out(port::DISP_MODE, 0xC0);
  poke(0x8000 + 32 * 4 + 2, 0x80);
  EXPECT_EQ(row_of(4, 0, 0, 0, 1), (Row{4, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
