// The machine's memory and ports block and the display's cache block, with
// the sizes of the memories they hold.
#pragma once
#include <cstdint>

inline constexpr uint32_t WS_RAM_SIZE = 0x10000;
inline constexpr uint32_t WS_SRAM_SIZE = 0x40000;
inline constexpr uint32_t WS_CART_EEPROM_SIZE = 2048;
inline constexpr uint32_t WS_INTERNAL_EEPROM_SIZE = 1024;
inline constexpr int WS_SPRITE_MAX = 128;
inline constexpr int WS_TILE_SLOTS = 1024;

// The machine's memory and ports (Machine::ws), zeroed at creation.
struct WsState {
  uint8_t ram[WS_RAM_SIZE];
  uint8_t ioPorts[256];
  uint8_t spriteCount;
  uint8_t spriteTable[WS_SPRITE_MAX * 4];
  uint8_t videoMode;  // 0 in the monochrome modes, else 4, 6 or 7
  uint8_t keypadSample;     // the selected rows' keys seen at the last vertical blank
  uint8_t serialSendLines;  // lines until the serial send buffer is empty again
  uint8_t cartEeprom[WS_CART_EEPROM_SIZE];
  uint8_t sram[WS_SRAM_SIZE];
};

// Display cache block (pWC), allocated without clearing.
struct WsCache {
  uint32_t monoPaletteDirty;                    // bit p: monochrome palette p must be rebuilt
  uint8_t tileCache[WS_TILE_SLOTS][8][8];       // decoded tiles: slot, row, pixel
  uint8_t tileCacheFlipped[WS_TILE_SLOTS][8][8];  // each row mirrored
  uint8_t tileDirty[WS_TILE_SLOTS];             // non-zero: decode again before use
  uint8_t paletteRgb[256][3];
  uint8_t shadeRgb[8][3];
  uint8_t schemeRgb[16][3];
  uint32_t verticalOrientation;
};
