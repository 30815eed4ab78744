// The memory-write path and the bank table.
#include "core/ws/state.h"

#include "core/gpu/gpu.h"
#include "core/nec/nec.h"
#include "core/ws/boot_rom.h"


namespace {

constexpr uint32_t BANK_SIZE = 0x10000;
constexpr int BANK_SHIFT = 16;
constexpr int FIRST_LINEAR_BANK = 4;
constexpr int LINEAR_BANKS_PER_PAGE = 16;  // port 0xC0 selects pages of 16 banks
constexpr int LINEAR_BANK_COUNT = 256;     // linear bank 255 is the image's last 64 KiB

constexpr uint16_t TILE_RAM_BEGIN = WS_TILE_RAM_BEGIN;
constexpr uint16_t TILE_RAM_END = 0xC000;
constexpr uint16_t PALETTE_RAM_BEGIN = 0xFE00;

constexpr uint32_t SRAM_MASK_128K = 0x1FFFF;
constexpr uint32_t SRAM_MASK_256K = 0x3FFFF;

// Whole 64 KiB banks of the image; the loader guarantees at least one.
inline uint32_t imageBankCount(const Machine& m) {
  const uint32_t banks = m.romSize >> BANK_SHIFT;
  return banks ? banks : 1;
}

}  // namespace

void ws_writeRamByte(Machine& m, uint16_t offset, uint8_t value) {
  uint8_t& cell = m.ws.ram[offset];
  // Games rewrite the same tile and palette bytes every frame; an unchanged
  // byte must not cost a tile decode or a palette rebuild.
  if (cell == value) return;
  if (offset >= PALETTE_RAM_BEGIN) {
    ws_gpu_catchUpColours(m);
    cell = value;
    ws_gpu_paletteRamChanged(m, offset);
    return;
  }
  cell = value;
  if (offset >= TILE_RAM_BEGIN && offset < TILE_RAM_END) ws_tileCache_markAddress(m.display, offset);
}

void ws_mapRomBanksLinear(Machine& m, uint8_t v) {
  const uint32_t banks = imageBankCount(m);
  const uint32_t page = (v & 0x0F) * LINEAR_BANKS_PER_PAGE;
  for (int b = FIRST_LINEAR_BANK; b < 16; ++b) {
    // Linear bank numbers count back from the end of the image. An image
    // smaller than the 16 MiB the register reaches is mirrored: a bank that
    // would lie before its start wraps round modulo the image's bank count,
    // still counted from the end, so that every bank points at 64 KiB of image.
    const uint32_t fromEnd = LINEAR_BANK_COUNT - (page + b);  // 1..256
    const uint32_t wrapped = (fromEnd - 1) % banks + 1;
    m.romMap[b] = m.romAddr + m.romSize - (wrapped << BANK_SHIFT);
  }
  ws_bootRom_overlay(m);
  nec_codeBanksChanged(m);
}

void ws_mapSramBank(Machine& m, uint8_t v) {
  uint32_t bank = 0;
  if (m.sramAddressMask == SRAM_MASK_128K) {
    bank = v & 1;
  } else if (m.sramAddressMask == SRAM_MASK_256K) {
    bank = v & 3;
  }
  m.romMap[1] = m.ws.sram + bank * BANK_SIZE;
  nec_codeBanksChanged(m);
}

void ws_mapRomBank(Machine& m, int bank, uint8_t v) {
  // The mask keeps the bank inside the image for any bank count: v & (n - 1)
  // never exceeds n - 1.
  const uint32_t selected = v & (imageBankCount(m) - 1);
  m.romMap[bank] = m.romAddr + (selected << BANK_SHIFT);
  nec_codeBanksChanged(m);
}
