// The machine's memory and ports block, with the sizes of the memories the
// machine holds.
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
