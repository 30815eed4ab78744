// The display's part of the machine: the decoded tiles, the colour tables,
// the colours of the frame being drawn, the renderer's caches and the
// picture it draws. Every field is the console's own (two machines never
// share any of it); the save state keeps the colour tables and orientation
// and rebuilds the rest.
#pragma once
#include <cstdint>

#include "core/gpu/line_colours.h"
#include "core/gpu/picture.h"
#include "core/gpu/renderer_caches.h"
#include "core/ws/memory_block.h"

// Which colours each line of the frame being drawn is shown in (see
// frame_colours.cpp): the tables made so far and which lines have theirs.
struct FrameColours {
  LineColours drawn;                    // the frame being drawn, or the one last drawn
  bool drawing = false;                 // the frame's lines are being drawn
  int fixedLines = 0;                   // lines 0 .. fixedLines - 1 have their colours
  bool lineBlank[LINE_COLOUR_LINES] = {};
  int liveTable = -1;                   // the table last made from the palette this frame
  int blankTable = -1;
};

// When tile slots were last marked changed, on one running count of marks:
// what was made from a slot's pixels at count c is still right while the
// slot's mark is not later than c. Most frames mark no tile, so a whole
// screen line is seen to be current by the count alone.
struct TileChanges {
  uint64_t count = 0;
  uint64_t allMarkedAt = 0;  // every slot at once (a mode change, a reset, a loaded state)
  uint64_t markedAt[WS_TILE_SLOTS] = {};
};

struct Display {
  // Decoded tiles: every slot once per change of its bytes (or of the
  // display mode), one byte per pixel, in both horizontal orientations.
  uint8_t tileCache[WS_TILE_SLOTS][8][8];         // slot, row, pixel
  uint8_t tileCacheFlipped[WS_TILE_SLOTS][8][8];  // each row mirrored
  uint8_t tileDirty[WS_TILE_SLOTS];               // non-zero: decode again before use
  TileChanges tileChanges;

  // The 256 colours the picture's indices stand for, as the ports and
  // palette RAM say now (monochrome palettes are rebuilt as lines use them).
  uint32_t monoPaletteDirty;  // bit p: monochrome palette p must be rebuilt
  uint8_t paletteRgb[256][3];
  uint8_t shadeRgb[8][3];     // the monochrome shade pool's eight entries
  uint8_t schemeRgb[16][3];   // the 16 levels of the monochrome tint
  // The monochrome tint chosen (0 white, 1 amber, 2 green, 3 blue); a reset
  // builds schemeRgb from it.
  int scheme;

  // The cartridge's footer asks for its picture to be seen turned.
  uint32_t verticalOrientation;

  FrameColours frameColours;
  RendererCaches caches;

  // The last drawn frame as colour indices, console line by console line (a
  // vertical cartridge's too: turning it is the front end's business).
  uint8_t picture[PICTURE_HEIGHT][PICTURE_WIDTH];

  // Time spent drawing lines, for the run report: measured with the host's
  // clock when the host gives one (the core has no clock of its own).
  uint64_t (*gpuClock)();
  int gputime;
};
