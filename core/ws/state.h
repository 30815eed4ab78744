// The emulated console's state: the two heap blocks, the bank table through
// which the processor reads the 1 MiB address space, and the memory-write path.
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

// The machine's block (&the_machine().ws), until every caller is given its
// machine.
extern WsState* pWS;
extern uint8_t* pWsRomMap[16];
extern uint8_t* ws_RomAddr;
extern uint32_t ws_RomSize;
extern uint32_t sramAddressMask;
extern uint32_t eEepromAddressMask;
extern uint8_t internalEeprom[WS_INTERNAL_EEPROM_SIZE];
extern uint32_t ws_key;

// A byte of the 1 MiB address space through the bank table.
inline uint8_t cpu_readmem20(uint32_t address) {
  return pWsRomMap[(address >> 16) & 0xF][address & 0xFFFF];
}

// Writes one byte into internal RAM with the tile and palette effects of a
// changed byte (the rule shared by cpu_writemem20 and the general DMA).
void ws_writeRamByte(uint16_t offset, uint8_t value);

// Internal RAM below the tiles holds nothing the display caches, so a store
// there is only a store.
inline constexpr uint32_t WS_TILE_RAM_BEGIN = 0x2000;

// Every processor data write except stack accesses; address is the unmasked
// linear address (up to 0x10FFEF). Internal RAM (bank 0) keeps the display
// caches in step, the SRAM window (bank 1) is writable whatever the
// cartridge carries (only the footer's size of it is ever saved), image
// banks are read-only and addresses past 1 MiB go nowhere.
inline void cpu_writemem20(uint32_t address, uint8_t value) {
  if (address < WS_TILE_RAM_BEGIN) [[likely]] {
    pWS->ram[address] = value;
  } else if (address < WS_RAM_SIZE) {
    ws_writeRamByte(static_cast<uint16_t>(address), value);
  } else if ((address >> 16) == 1) {
    pWsRomMap[1][address & 0xFFFF] = value;
  }
}

// Bank table updates from the bank ports (v is the value written).
void ws_mapRomBanksLinear(uint8_t v);  // port 0xC0: banks 4-15
void ws_mapSramBank(uint8_t v);        // port 0xC1: bank 1
void ws_mapRomBank(int bank, uint8_t v);  // ports 0xC2/0xC3: banks 2/3
