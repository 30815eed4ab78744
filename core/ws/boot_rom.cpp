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

uint8_t bootRom[BOOT_ROM_COLOUR_SIZE];
uint32_t bootRomSize = 0;
uint8_t overlayBank[BANK_SIZE];

}  // namespace

bool ws_bootRom_set(const uint8_t* image, uint32_t size) {
  if (size != BOOT_ROM_MONO_SIZE && size != BOOT_ROM_COLOUR_SIZE) return false;
  std::memcpy(bootRom, image, size);
  bootRomSize = size;
  return true;
}

void ws_bootRom_clear() { bootRomSize = 0; }

bool ws_bootRom_present() { return bootRomSize != 0; }

void ws_bootRom_powerOn() {
  if (!bootRomSize || !the_machine().created) return;
  pWS->ioPorts[port::HW_FLAGS] &= static_cast<uint8_t>(~HW_FLAGS_BOOT_LOCKED);
  ws_mapRomBanksLinear(pWS->ioPorts[port::BANK_ROM_LINEAR]);
}

void ws_bootRom_overlay() {
  if (!bootRomSize || !the_machine().created || (pWS->ioPorts[port::HW_FLAGS] & HW_FLAGS_BOOT_LOCKED)) return;
  if (pWsRomMap[TOP_BANK] != overlayBank) std::memcpy(overlayBank, pWsRomMap[TOP_BANK], BANK_SIZE);
  std::memcpy(overlayBank + BANK_SIZE - bootRomSize, bootRom, bootRomSize);
  pWsRomMap[TOP_BANK] = overlayBank;
}
