// What the renderer keeps between lines so that it does the same work once
// instead of on every line: the decoded map rows, the screens' composed map
// lines and the sprites of each line. Each cache stands for the
// bytes it was made from and is compared with them on use, so none can go
// stale whatever changed the memory (a loaded state, a DMA, another path).
#pragma once
#include <cstdint>

#include "core/gpu/picture.h"
#include "core/ws/memory_block.h"

inline constexpr int MAP_COLUMNS = 32;
inline constexpr int MAP_ROWS = 32;
inline constexpr int MAP_ROW_BYTES = 2 * MAP_COLUMNS;

// One map entry taken apart: the same map row serves eight lines of a frame
// (and usually the next frames' too), so its entries are decoded once per
// change of its bytes rather than on every line.
struct MapColumn {
  uint64_t base;     // the palette's base index in every byte
  uint16_t slot;     // tile cache slot (the bank honoured in the colour modes)
  uint8_t variant;   // bits 15-14 of the entry: vertical flip, horizontal flip
  uint8_t palette;
};

// A decoded map row. It stands for the row bytes and colour mode it was
// decoded from; its version changes with every decode.
struct MapRowCache {
  bool valid = false;
  uint8_t mode = 0;
  uint32_t version = 0;
  uint8_t bytes[MAP_ROW_BYTES] = {};
  MapColumn columns[MAP_COLUMNS] = {};
};

// A screen's map is 256 lines of 256 pixels. Each line a screen shows is
// composed (the tile rows of its columns side by side, palette base added)
// and kept: the next line or frame that shows it, at any scroll, copies it
// instead of gathering its tiles again, and composes only the columns that
// were never shown before. A composed line stands for
// the decoded map row, mode and background colour it was made with and the
// count of tile changes when it was made (see TileChanges).
inline constexpr int MAP_LINES = 8 * MAP_ROWS;
inline constexpr int MAP_LINE_PIXELS = 8 * MAP_COLUMNS;
// Each composed line is kept twice over, end to end, so that the 224 pixels
// a line shows at any scroll lie in one run rather than wrapping.
inline constexpr int COMPOSED_LINE_BYTES = 2 * MAP_LINE_PIXELS;

struct ComposedLine {
  bool valid = false;
  uint8_t mode = 0;
  uint8_t under = 0;     // screen 1: the background colour its transparent pixels show
  uint32_t columns = 0;  // bit c: map column c is composed
  uint32_t mapVersion = 0;
  uint64_t tileStamp = 0;
};

struct ComposedScreen {
  ComposedLine lines[MAP_LINES];
  alignas(8) uint8_t pixels[MAP_LINES][COMPOSED_LINE_BYTES];  // colour indices
};

// A latched sprite entry taken apart.
struct SpriteEntry {
  int16_t x;           // negative off the left edge
  int16_t y;           // negative off the top
  uint16_t slot;       // tile cache slot
  uint8_t flips;       // bit 0 horizontal, bit 1 vertical
  uint8_t base;        // the palette's base index, 16 * (8 + palette)
  bool palette0Clear;  // the palette treats colour value 0 as transparent
  bool outside;        // drawn outside the sprite window rather than inside
};

// Which entries of the latched sprite table cover each line, highest entry
// first, and every entry taken apart, worked out once per change of the
// table instead of testing and decoding all 128 entries on every line. The
// table is no memory a program writes: it changes only where the line loop
// latches it, and with a reset or a loaded state, which all say so
// (ws_gpu_spriteTableChanged, ws_tileCache_markAll), rather than being
// compared, up to 512 bytes, on every line.
struct SpriteLines {
  bool valid = false;
  SpriteEntry sprites[WS_SPRITE_MAX];
  uint8_t entries[PICTURE_HEIGHT][WS_SPRITE_MAX];
  uint8_t entryCount[PICTURE_HEIGHT];
};

struct RendererCaches {
  MapRowCache mapRows[2][MAP_ROWS];  // per screen, per row of the map
  ComposedScreen composed[2];        // per screen
  // Screen 2's composed lines: 0xFF where the pixel is drawn.
  alignas(8) uint8_t screen2Opaque[MAP_LINES][COMPOSED_LINE_BYTES];
  SpriteLines spriteLines;
};
