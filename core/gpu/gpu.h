// The display: tile cache, palettes and colour schemes, scanline renderer.
// Its state is the machine's display part (core/gpu/display.h).
#pragma once
#include <cstdint>

#include "core/gpu/display.h"
#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

// Composes the line the line loop is at into the machine's picture; at line
// 0 it starts the frame's colours, at line 144 it completes them.
void drawLine(Machine& m, int render);

// Every write that can change a colour (shade and palette ports, palette
// RAM, the display mode) calls this first: the lines whose look-up is over
// keep the colours they were drawn with.
void ws_gpu_catchUpColours(Machine& m);
// The drawn frame's colours per line (complete once its line 144 began).
const LineColours& ws_gpu_frameColours(const Display& d);
// The frame-colour steps drawLine takes; tests that draw lines by hand use
// them too.
void ws_gpu_beginFrameColours(Display& d, bool render);
void ws_gpu_markLineBlank(Display& d, int line);
void ws_gpu_finishFrameColours(Machine& m);

// Decodes tile slot 0-1023 in the current display mode's format into both
// orientations and clears its mark.
void ws_tileCache_decodeSlot(Machine& m, int slot);

// One 8-pixel row of a tile by tile number, row, flips and bank, one colour
// value per byte, its slot decoded first if it is stale. (The renderer works
// from slots it has worked out once per map row or sprite table.)
inline const uint8_t* ws_tileCache_getTileRow(Machine& m, int tile, int row, int vflip, int hflip,
                                              int bank) {
  Display& d = m.display;
  tile &= 0x1FF;
  row &= 7;
  // The bank bit reaches the upper 512 slots only in the colour modes.
  const int slot = (bank && m.ws.videoMode > 3) ? tile + 512 : tile;
  if (d.tileDirty[slot]) ws_tileCache_decodeSlot(m, slot);
  const int r = vflip ? 7 - row : row;
  return hflip ? d.tileCacheFlipped[slot][r] : d.tileCache[slot][r];
}

// Marks the tile slot that a changed byte of RAM at offset belongs to.
void ws_tileCache_markAddress(Display& d, uint16_t offset);
// Marks every slot (the tile bytes may all differ: a loaded state), and the
// latched sprite table changed (so may it).
void ws_tileCache_markAll(Display& d);
// The latched sprite table (its entries or their count) was written.
void ws_gpu_spriteTableChanged(Display& d);

// Builds the 16 levels of monochrome tint `scheme` (0 white, 1 amber,
// 2 green, 3 blue; others white).
void ws_set_colour_scheme(Display& d, int scheme);
// Effects of display port writes (called after the byte is stored).
void ws_gpu_shadePortWritten(Display& d, uint8_t port, uint8_t value);  // 0x1C-0x1F
void ws_gpu_monoPalettePortWritten(Display& d, uint8_t port);           // 0x20-0x3F
// Tiles and monochrome palettes all to be rebuilt (mode write, reset).
void ws_gpu_invalidateCaches(Display& d);
// A changed byte of palette RAM (0xFE00-0xFFFF) at offset.
void ws_gpu_paletteRamChanged(Machine& m, uint16_t offset);
// Rebuilds palette p's colours if it is marked (the frame's colours bring
// every marked palette up to date before a line's colours are fixed).
void ws_gpu_refreshMonoPalette(Machine& m, int p);
// Monochrome mode: the colour index of the background, the shade-table entry
// in the low three bits of port 0x01 (colours 8-15 of palette 0, which no
// monochrome tile uses, hold the eight entries' colours once a line's
// colours are fixed).
// (Asked on every line, so inline.)
inline constexpr uint8_t MONO_BACKGROUND_FIRST = 8;
inline constexpr uint8_t MONO_BACKGROUND_SHADE_BITS = 0x07;
inline uint8_t ws_gpu_monoBackgroundIndex(uint8_t backColor) {
  return static_cast<uint8_t>(MONO_BACKGROUND_FIRST + (backColor & MONO_BACKGROUND_SHADE_BITS));
}
