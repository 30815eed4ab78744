// Temporary bodies until the machine's own files land; delete when replaced.
#include "kest/ws/state.h"
#include "kest/ws/ports.h"
#include "kest/ws/scanline.h"
#include "kest/ws/machine.h"
#include "kest/ws/eeprom.h"
#include "kest/ws/keys.h"
#include "kest/ws/frame_loop.h"

// Defines the machine's shared state and gives its memory, port, interrupt and frame functions
// bodies that do nothing or return constants. Both state pointers start null and no function here
// allocates them.
WsState* pWS = nullptr;
WsCache* pWC = nullptr;
uint8_t* pWsRomMap[16];
uint8_t* ws_RomAddr = nullptr;
uint32_t ws_RomSize = 0;
uint32_t sramAddressMask = 0;
uint32_t eEepromAddressMask = 0;
uint8_t internalEeprom[WS_INTERNAL_EEPROM_SIZE];
uint32_t ws_key = 0;
void cpu_writemem20(uint32_t, uint8_t) {}
void ws_writeRamByte(uint16_t, uint8_t) {}
void ws_mapRomBanksLinear(uint8_t) {}
void ws_mapSramBank(uint8_t) {}
void ws_mapRomBank(int, uint8_t) {}
// 0xC9 entries cover ports 0x00 to 0xC8.
const uint8_t initialIoValue[0xC9] = {};
bool ws_portResetPass = false;
uint8_t cpu_readport(uint32_t) { return 0; }
void cpu_writeport(uint32_t, uint8_t) {}
void cpu_writeport2(uint32_t, uint16_t) {}
void ws_soundDmaStep() {}
int ws_scanline = 0;
void ws_executeLine(int) {}
void ws_int_check() {}
// Reports failure, the same 0 that a refused image gives.
int SWAN_Init(uint32_t, uint8_t*) { return 0; }
void ws_reset() {}
void SWAN_Reset() {}
int SWAN_Exit() { return 1; }
// A const at namespace scope is private to its source file unless declared extern first, which
// eeprom.h does.
const uint8_t internalEepromDefaults[1024] = {};
int rtcDataRegisterReadCount = 0;
uint8_t ws_eeprom_readPort(uint8_t) { return 0; }
void ws_eeprom_writePort(uint8_t, uint8_t) {}
int volume = 100;
uint32_t check_keys() { return 0; }
uint8_t ws_keypadLatch(uint8_t v) { return v; }
uint32_t tiempoActual, tiempoAnterior, ticks;
int frames_rendered, frames_displayed;
// This is the quit value, so a caller that honours it stops after one pass.
uint32_t SWAN_Loop() { return 0x80000000u; }
