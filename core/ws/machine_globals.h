// One process-wide machine and the old global names for its fields and for
// the functions on it, for the desktop program, the tools and the tests not
// yet given a machine of their own. Nothing in the core includes this: a
// core function always acts on the machine it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/state/rewind.h"
#include "core/state/save_state.h"
#include "core/ws/interrupts.h"
#include "core/ws/machine.h"
#include "core/ws/owner_data.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

// The machine itself: a global object rather than a function's static, so
// that reaching it costs no call and no guard. Its internal EEPROM starts
// out as the console's defaults.
extern Machine theMachine;
inline Machine& the_machine() { return theMachine; }

// Its fields under their old names.
inline WsState* const pWS = &theMachine.ws;
inline uint8_t* (&pWsRomMap)[16] = theMachine.romMap;
inline uint8_t*& ws_RomAddr = theMachine.romAddr;
inline uint32_t& ws_RomSize = theMachine.romSize;
inline uint32_t& sramAddressMask = theMachine.sramAddressMask;
inline uint32_t& eEepromAddressMask = theMachine.eEepromAddressMask;
inline uint8_t (&internalEeprom)[WS_INTERNAL_EEPROM_SIZE] = theMachine.internalEeprom;
inline uint32_t& ws_key = theMachine.key;
inline RtcClock& rtcClock = theMachine.rtcClock;
inline int& frames_rendered = theMachine.framesRendered;
inline int& frames_displayed = theMachine.framesDisplayed;

// The functions on it.
inline int SWAN_Init(uint32_t size, uint8_t* image, int64_t clockHostTime = 0) {
  return SWAN_Init(the_machine(), size, image, clockHostTime);
}
inline void SWAN_Reset() { SWAN_Reset(the_machine()); }
inline int SWAN_Exit() { return SWAN_Exit(the_machine()); }
inline std::span<uint8_t> ws_cartridgeSave() { return ws_cartridgeSave(the_machine()); }
inline void ws_executeLine(int render) { ws_runFrame(the_machine(), render != 0); }
inline uint8_t cpu_readport(uint32_t port) { return cpu_readport(the_machine(), port); }
inline void cpu_writeport(uint32_t port, uint8_t value) { cpu_writeport(the_machine(), port, value); }
inline void cpu_writeport2(uint32_t port, uint16_t value) { cpu_writeport2(the_machine(), port, value); }
inline uint8_t cpu_readmem20(uint32_t address) { return cpu_readmem20(the_machine(), address); }
inline void cpu_writemem20(uint32_t address, uint8_t value) { cpu_writemem20(the_machine(), address, value); }
inline bool ws_irq_lineAsserted() { return ws_irq_lineAsserted(the_machine()); }
inline void ws_int_check() { ws_int_check(the_machine()); }
inline void owner_data_apply(const uint8_t* name, const uint8_t* birthday) {
  owner_data_apply(the_machine(), name, birthday);
}

inline void save_state_set_cartridge(const uint8_t* image, uint32_t size) {
  save_state_set_cartridge(the_machine(), image, size);
}
inline size_t machine_state_size() { return machine_state_size(the_machine()); }
inline void machine_state_capture(uint8_t* out) { machine_state_capture(the_machine(), out); }
inline void machine_state_restore(const uint8_t* in) { machine_state_restore(the_machine(), in); }
inline size_t save_state_size() { return save_state_size(the_machine()); }
inline bool save_state_encode(uint8_t* out) { return save_state_encode(the_machine(), out); }
inline bool save_state_decode(const uint8_t* data, size_t size, char* reason, size_t reasonSize) {
  return save_state_decode(the_machine(), data, size, reason, reasonSize);
}

// One rewind buffer for it.
RewindBuffer& the_rewind_buffer();
inline void rewind_clear() { rewind_clear(the_rewind_buffer()); }
inline void rewind_capture() { rewind_capture(the_rewind_buffer(), the_machine()); }
inline bool rewind_step_back() { return rewind_step_back(the_rewind_buffer(), the_machine()); }
inline int rewind_snapshot_count() { return rewind_snapshot_count(the_rewind_buffer()); }
inline int rewind_oldest_frame() { return rewind_oldest_frame(the_rewind_buffer()); }
inline size_t rewind_memory_used() { return rewind_memory_used(the_rewind_buffer()); }
