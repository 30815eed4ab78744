// What the renderer keeps between lines so that it does the same work once
// instead of on every line: the screen line it gathers tiles into, the
// decoded map rows and the sprites of each line. Each cache stands for the
// bytes it was made from and is compared with them on use, so none can go
// stale whatever changed the memory (a loaded state, a DMA, another path).
#pragma once
#include <cstdint>

#include "core/gpu/picture.h"
#include "core/ws/memory_block.h"

inline constexpr int MAP_COLUMNS = 32;
inline constexpr int MAP_ROWS = 32;
inline constexpr int MAP_ROW_BYTES = 2 * MAP_COLUMNS;

// A screen layer's line is first gathered tile by tile into a line of its
// own, every map column eight aligned pixels wide, then placed in the picture
// at the fine scroll offset. 29 map columns cover 224 pixels at any fine
// scroll.
inline constexpr int LINE_TILES = PICTURE_WIDTH / 8 + 1;

struct LayerLine {
  alignas(8) uint8_t pixels[LINE_TILES * 8];  // colour indices
  alignas(8) uint8_t opaque[LINE_TILES * 8];  // screen 2: 0xFF where the pixel is drawn
};

// One map entry taken apart: the same map row serves eight lines of a frame
// (and usually the next frames' too), so its entries are decoded once per
// change of its bytes rather than on every line.
struct MapColumn {
  uint64_t base;     // the palette's base index in every byte
  uint16_t slot;     // tile cache slot (the bank honoured in the colour modes)
  uint8_t variant;   // bits 15-14 of the entry: vertical flip, horizontal flip
  uint8_t palette;
};

// A decoded map row: its 32 columns twice over, so that the columns of a
// line, 0-31 from any start, follow each other without a wrap. It stands for
// the row bytes and colour mode it was decoded from.
struct MapRowCache {
  bool valid = false;
  uint8_t mode = 0;
  uint8_t bytes[MAP_ROW_BYTES] = {};
  MapColumn columns[2 * MAP_COLUMNS] = {};
};

// Which entries of the latched sprite table cover each line, highest entry
// first, worked out once per change of the table instead of testing all 128
// entries on every line.
struct SpriteLines {
  uint8_t count = 0;
  uint8_t table[WS_SPRITE_MAX * 4] = {};
  bool valid = false;
  uint8_t entries[PICTURE_HEIGHT][WS_SPRITE_MAX];
  uint8_t entryCount[PICTURE_HEIGHT];
};

struct RendererCaches {
  LayerLine layerLine;
  MapRowCache mapRows[2][MAP_ROWS];  // per screen, per row of the map
  SpriteLines spriteLines;
};
