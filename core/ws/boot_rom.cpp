// The boot ROM's overlay. The bank table maps whole 64 KiB banks, so while
// the boot ROM is visible the top bank points at a copy of the cartridge's
// bank with the boot ROM pasted over its end; the lock puts the cartridge's
// own bank back.
#include "core/ws/boot_rom.h"

#include <cstring>

#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr int TOP_BANK = 15;
constexpr uint32_t BANK_SIZE = 0x10000;

static_assert(sizeof(Machine::bootOverlay) == BANK_SIZE);

}  // namespace

bool ws_bootRom_set(Machine& m, const uint8_t* image, uint32_t size) {
  if (size != BOOT_ROM_MONO_SIZE && size != BOOT_ROM_COLOUR_SIZE) return false;
  std::memcpy(m.bootRom, image, size);
  m.bootRomSize = size;
  return true;
}

void ws_bootRom_clear(Machine& m) { m.bootRomSize = 0; }

bool ws_bootRom_present(const Machine& m) { return m.bootRomSize != 0; }

void ws_bootRom_powerOn(Machine& m) {
  if (!m.bootRomSize || !m.created) return;
  m.ws.ioPorts[port::HW_FLAGS] &= static_cast<uint8_t>(~HW_FLAGS_BOOT_LOCKED);
  ws_mapRomBanksLinear(m, m.ws.ioPorts[port::BANK_ROM_LINEAR]);
}

void ws_bootRom_overlay(Machine& m) {
  if (!m.bootRomSize || !m.created || (m.ws.ioPorts[port::HW_FLAGS] & HW_FLAGS_BOOT_LOCKED)) return;
  if (m.romMap[TOP_BANK] != m.bootOverlay) std::memcpy(m.bootOverlay, m.romMap[TOP_BANK], BANK_SIZE);
  std::memcpy(m.bootOverlay + BANK_SIZE - m.bootRomSize, m.bootRom, m.bootRomSize);
  m.romMap[TOP_BANK] = m.bootOverlay;
}
