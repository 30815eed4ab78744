// Creating the machine from a cartridge image, its power-on reset, and
// shutting it down with the save data written back.
#include "kest/ws/machine.h"

#include <cstdlib>
#include <cstring>

#include "kest/common/save_files.h"
#include "kest/common/sound_ring.h"
#include "kest/gpu/gpu.h"
#include "kest/nec/nec.h"
#include "kest/platform/gp2x.h"
#include "kest/ws/eeprom.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "kest/ws/state.h"

namespace {

constexpr const char* INTERNAL_EEPROM_FILE = "swan.eep";
constexpr uint32_t MIN_IMAGE_SIZE = 0x10000;  // one bank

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

constexpr int SCREEN_BUFFERS = 4;
constexpr uint8_t BORDER_INDEX = 0xFF;  // shown black
constexpr uint16_t RESET_STACK_POINTER = 0x2000;
constexpr uint32_t LAST_RESET_PORT = port::CEEP_CMD;

inline uint8_t footer(int fromEnd) {
  return ws_RomSize >= uint32_t(fromEnd) ? ws_RomAddr[ws_RomSize - fromEnd] : 0;
}

void setSaveMasks() {
  sramAddressMask = 0;
  eEepromAddressMask = 0;
  const uint8_t code = footer(FOOTER_SAVE_TYPE);
  for (const SaveType& type : SAVE_TYPES) {
    if (type.code == code) {
      sramAddressMask = type.sramMask;
      eEepromAddressMask = type.eepromMask;
    }
  }
}

void patchImage() {
  if (footer(FOOTER_PATCH_A) != PATCH_SELECT_A || footer(FOOTER_PATCH_B) != PATCH_SELECT_B) return;
  // An image too short to hold the patched bytes is not that cartridge.
  if (ws_RomSize < PATCH_OFFSET + sizeof PATCH_BYTES) return;
  std::memcpy(ws_RomAddr + PATCH_OFFSET, PATCH_BYTES, sizeof PATCH_BYTES);
}

void freeBlocks() {
  std::free(pWS);
  std::free(pWC);
  pWS = nullptr;
  pWC = nullptr;
}

}  // namespace

int SWAN_Init(uint32_t size, uint8_t* image) {
  // The bank table needs at least one whole 64 KiB bank to point into; the
  // loader never passes less.
  if (!image || size < MIN_IMAGE_SIZE) return 0;
  ws_key = 0;
  ws_RomSize = size;
  ws_RomAddr = image;

  freeBlocks();
  pWS = static_cast<WsState*>(std::calloc(1, sizeof(WsState)));
  pWC = static_cast<WsCache*>(std::malloc(sizeof(WsCache)));
  if (!pWS || !pWC) {
    freeBlocks();
    return 0;
  }
  for (uint8_t*& bank : pWsRomMap) bank = nullptr;
  pWsRomMap[0] = pWS->ram;
  pWsRomMap[1] = pWS->sram;

  setSaveMasks();
  patchImage();
  pWC->verticalOrientation = footer(FOOTER_ORIENTATION) & 1;

  ws_reset();

  std::memset(pWC->paletteRgb, 0, sizeof pWC->paletteRgb);
  for (int i = 0; i < SCREEN_BUFFERS; ++i) {
    if (uint8_t* screen = gp2x_video_RGB[0].screen8) {
      std::memset(screen, BORDER_INDEX, SCREEN_WIDTH * SCREEN_HEIGHT);
    }
    gp2x_video_RGB_flip(0);
  }

  HAL_Cfg_Load(INTERNAL_EEPROM_FILE, internalEeprom, WS_INTERNAL_EEPROM_SIZE);
  if (sramAddressMask) {
    HAL_Mem_Load(pWS->sram, sramAddressMask + 1);
  } else if (eEepromAddressMask) {
    HAL_Mem_Load(pWS->cartEeprom, eEepromAddressMask + 1);
  }

  HAL_Sound_Init();
  return 1;
}

void ws_reset() {
  ws_key = 0;
  std::memset(pWS->ram, 0, sizeof pWS->ram);
  ws_set_colour_scheme(scheme);
  pWS->spriteCount = 0;

  // The power-on values go through the normal write path so that every
  // register's effect (bank table, shades, display mode, sound) follows.
  ws_portResetPass = true;
  for (uint32_t p = 0; p <= LAST_RESET_PORT; ++p) cpu_writeport(p, initialIoValue[p]);
  ws_portResetPass = false;

  rtcDataRegisterReadCount = 0;
  ws_gpu_invalidateCaches();
  pWS->videoMode = 0;

  nec_reset(nullptr);
  nec_set_reg(NEC_SP, RESET_STACK_POINTER);
}

void SWAN_Reset() {
  if (pWS && pWC) ws_reset();
}

int SWAN_Exit() {
  if (pWS) {
    HAL_Cfg_Save(INTERNAL_EEPROM_FILE, internalEeprom, WS_INTERNAL_EEPROM_SIZE);
    if (sramAddressMask) {
      HAL_Mem_Save(pWS->sram, sramAddressMask + 1);
    } else if (eEepromAddressMask) {
      HAL_Mem_Save(pWS->cartEeprom, eEepromAddressMask + 1);
    }
  }
  ws_RomAddr = nullptr;
  ws_RomSize = 0;
  freeBlocks();
  for (uint8_t*& bank : pWsRomMap) bank = nullptr;
  return 1;
}
