// Creating the machine from a cartridge image, resetting it, shutting it down.
#pragma once
#include <cstdint>
#include <span>

#include "core/audio/sound.h"
#include "core/gpu/display.h"
#include "core/nec/processor.h"
#include "core/ws/state.h"

// Everything the console holds while it runs: one object per console, so
// that a state is this object's fields and two consoles can run side by side.
struct Machine {
  NecProcessor cpu;
  WsState ws;
  Display display;
  Sound sound;
  // The line being run, 0..158 (159 between frames), and whether the
  // processor is inside its slice: the slice ends at the line's end, and the
  // causes, counters and timers of the next line's start come between it and
  // the next slice.
  int scanline;
  bool lineRunning;
  // Made from a cartridge (SWAN_Init) and not yet shut down.
  bool created;
};

// The machine the frame loop runs, until each console owns its own. A
// global object rather than a function's static, so that reaching it costs
// no call and no guard.
extern Machine theMachine;
inline Machine& the_machine() { return theMachine; }

// The sizes of image the machine takes.
inline constexpr uint32_t ROM_MIN_SIZE = 0x10000;     // one 64 KiB bank
inline constexpr uint32_t ROM_MAX_SIZE = 0x1000000;   // 16 MiB: all the bank registers reach

// Cartridge footer, at offsets from the end of the image.
inline constexpr int FOOTER_PATCH_A = 10;     // == 1 with FOOTER_PATCH_B == 0x27: patch
inline constexpr int FOOTER_PATCH_B = 8;
inline constexpr int FOOTER_SAVE_TYPE = 5;
inline constexpr int FOOTER_ORIENTATION = 4;  // bit 0: vertical
inline constexpr int FOOTER_MAPPER = 3;       // 1: the 2003 mapper with the clock chip

// Creates the machine from the image, its save memory blank and the internal
// EEPROM as it was (the front end then puts the kept save memory in); a
// cartridge clock starts at clockHostTime, the host's local time as seconds
// since 2000-01-01 00:00:00 (a kept record put back then sets it off from
// there).
int SWAN_Init(uint32_t size, uint8_t* image, int64_t clockHostTime = 0);
void ws_reset();
void SWAN_Reset();
int SWAN_Exit();

// The cartridge's save memory (SRAM or EEPROM, of the footer's size) as a
// live span; empty while no machine runs or the cartridge keeps none. The
// console's own EEPROM is internalEeprom, the clock's record
// ws_rtc_saveRecord's.
std::span<uint8_t> ws_cartridgeSave();
