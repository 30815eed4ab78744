// Creating the machine from a cartridge image, its power-on reset, and
// shutting it down. The save memory it holds (the cartridge's SRAM or
// EEPROM, the console's own EEPROM, the clock's record) is the front end's to
// fill at power-on and to keep between runs.
#include "core/ws/machine.h"

#include <cstdlib>
#include <cstring>

#include "core/gpu/gpu.h"
#include "core/nec/nec.h"
#include "core/ws/boot_rom.h"
#include "core/ws/eeprom.h"
#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/rtc.h"
#include "core/ws/state.h"

namespace {

struct SaveType {
  uint8_t code;
  uint32_t sramMask;
  uint32_t eepromMask;
};

constexpr SaveType SAVE_TYPES[] = {
    {0x01, 0x1FFF, 0},  {0x02, 0x7FFF, 0},  {0x03, 0x1FFFF, 0}, {0x04, 0x3FFFF, 0},
    {0x10, 0, 0x7F},    {0x20, 0, 0x7FF},   {0x50, 0, 0xFF},
};

// One cartridge jumps through a bad vector at start-up; its image is given a
// far jump to 2000:0000 in its place.
constexpr uint8_t PATCH_SELECT_A = 0x01;
constexpr uint8_t PATCH_SELECT_B = 0x27;
constexpr uint32_t PATCH_OFFSET = 0xFFFE8;
constexpr uint8_t PATCH_BYTES[] = {0xEA, 0x00, 0x00, 0x00, 0x20};

// What the Color's boot ROM leaves in the processor when it jumps to the
// cartridge: its stack top in RAM and its own data segment (0xFE00, where
// it sits on a Color; 0xFF00 would be the mono console's).
constexpr uint16_t ENTRY_STACK_POINTER = 0x2000;
constexpr uint16_t ENTRY_DATA_SEGMENT = 0xFE00;
constexpr uint32_t LAST_RESET_PORT = port::CEEP_CMD;

inline uint8_t footer(const Machine& m, int fromEnd) {
  return m.romSize >= uint32_t(fromEnd) ? m.romAddr[m.romSize - fromEnd] : 0;
}

// The footer's mapper byte: a Bandai 2003 mapper with its clock chip.
constexpr uint8_t MAPPER_WITH_CLOCK = 0x01;

void setSaveMasks(Machine& m) {
  m.sramAddressMask = 0;
  m.eEepromAddressMask = 0;
  const uint8_t code = footer(m, FOOTER_SAVE_TYPE);
  for (const SaveType& type : SAVE_TYPES) {
    if (type.code == code) {
      m.sramAddressMask = type.sramMask;
      m.eEepromAddressMask = type.eepromMask;
    }
  }
}

void patchImage(Machine& m) {
  if (footer(m, FOOTER_PATCH_A) != PATCH_SELECT_A || footer(m, FOOTER_PATCH_B) != PATCH_SELECT_B) return;
  // An image too short to hold the patched bytes is not that cartridge.
  if (m.romSize < PATCH_OFFSET + sizeof PATCH_BYTES) return;
  std::memcpy(m.romAddr + PATCH_OFFSET, PATCH_BYTES, sizeof PATCH_BYTES);
}

}  // namespace

int SWAN_Init(Machine& m, uint32_t size, uint8_t* image, int64_t clockHostTime) {
  // The bank table needs at least one whole 64 KiB bank to point into; the
  // loader never passes less.
  if (!image || size < ROM_MIN_SIZE) return 0;
  m.key = 0;
  m.romSize = size;
  m.romAddr = image;

  std::memset(&m.ws, 0, sizeof m.ws);
  m.created = true;
  // The sound starts silent; its count of samples made runs on from the
  // last run, for a device that plays them as they come.
  m.sound.state = {};
  m.sound.halSnd = {};
  for (uint8_t*& bank : m.romMap) bank = nullptr;
  m.romMap[0] = m.ws.ram;
  m.romMap[1] = m.ws.sram;

  setSaveMasks(m);
  patchImage(m);
  Display& display = m.display;
  display.verticalOrientation = footer(m, FOOTER_ORIENTATION) & 1;
  ws_rtc_powerOn(m, footer(m, FOOTER_MAPPER) == MAPPER_WITH_CLOCK, clockHostTime);

  ws_reset(m);

  std::memset(display.paletteRgb, 0, sizeof display.paletteRgb);
  return 1;
}

void ws_reset(Machine& m) {
  m.key = 0;
  std::memset(m.ws.ram, 0, sizeof m.ws.ram);
  Display& display = m.display;
  ws_set_colour_scheme(display, display.scheme);
  m.ws.spriteCount = 0;
  m.ws.keypadSample = 0;
  m.ws.serialSendLines = 0;

  // Read-only registers (interrupt status, timer counters) start at 0, the
  // cartridge's ports above the reset's range keep what they hold; the
  // power-on values then go through the normal write path so that every
  // register's effect (bank table, shades, display mode, sound) follows.
  std::memset(m.ws.ioPorts, 0, LAST_RESET_PORT + 1);
  m.ws.videoMode = 0;
  m.portResetPass = true;
  for (uint32_t p = 0; p <= LAST_RESET_PORT; ++p) cpu_writeport(m, p, initialIoValue[p]);
  m.portResetPass = false;
  // With the player's boot ROM the processor starts in it, unlocked.
  ws_bootRom_powerOn(m);

  ws_rtc_reset(m);
  ws_gpu_invalidateCaches(display);
  m.ws.videoMode = 0;

  nec_reset(m);
  nec_set_reg(m, NEC_SP, ENTRY_STACK_POINTER);
  // Without a boot ROM the console starts where the boot ROM would have
  // handed over; with one, the boot ROM sets its own segments.
  if (!ws_bootRom_present(m)) nec_set_reg(m, NEC_DS, ENTRY_DATA_SEGMENT);
}

void SWAN_Reset(Machine& m) {
  if (m.created) ws_reset(m);
}

std::span<uint8_t> ws_cartridgeSave(Machine& m) {
  if (!m.created) return {};
  // The footer's save type chose one of the two and its size.
  if (m.sramAddressMask) return {m.ws.sram, m.sramAddressMask + 1};
  if (m.eEepromAddressMask) return {m.ws.cartEeprom, m.eEepromAddressMask + 1};
  return {};
}

int SWAN_Exit(Machine& m) {
  m.romAddr = nullptr;
  m.romSize = 0;
  m.created = false;
  for (uint8_t*& bank : m.romMap) bank = nullptr;
  return 1;
}
