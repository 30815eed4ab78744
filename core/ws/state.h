// The memory map: the bank table through which the processor reads the
// 1 MiB address space, and the memory-write path.
#pragma once
#include <cstdint>

#include "core/ws/machine.h"
#include "core/ws/memory_block.h"


// A byte of the 1 MiB address space through the bank table.
inline uint8_t cpu_readmem20(const Machine& m, uint32_t address) {
  return m.romMap[(address >> 16) & 0xF][address & 0xFFFF];
}

// Writes one byte into internal RAM with the tile and palette effects of a
// changed byte (the rule shared by cpu_writemem20 and the general DMA).
void ws_writeRamByte(Machine& m, uint16_t offset, uint8_t value);

// Internal RAM below the tiles holds nothing the display caches, so a store
// there is only a store.
inline constexpr uint32_t WS_TILE_RAM_BEGIN = 0x2000;

// Every processor data write except stack accesses; address is the unmasked
// linear address (up to 0x10FFEF). Internal RAM (bank 0) keeps the display
// caches in step, the SRAM window (bank 1) is writable whatever the
// cartridge carries (only the footer's size of it is ever saved), image
// banks are read-only and addresses past 1 MiB go nowhere.
inline void cpu_writemem20(Machine& m, uint32_t address, uint8_t value) {
  if (address < WS_TILE_RAM_BEGIN) [[likely]] {
    m.ws.ram[address] = value;
  } else if (address < WS_RAM_SIZE) {
    ws_writeRamByte(m, static_cast<uint16_t>(address), value);
  } else if ((address >> 16) == 1) {
    m.romMap[1][address & 0xFFFF] = value;
  }
}

// Bank table updates from the bank ports (v is the value written).
void ws_mapRomBanksLinear(Machine& m, uint8_t v);    // port 0xC0: banks 4-15
void ws_mapSramBank(Machine& m, uint8_t v);          // port 0xC1: bank 1
void ws_mapRomBank(Machine& m, int bank, uint8_t v);  // ports 0xC2/0xC3: banks 2/3
