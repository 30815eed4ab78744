// Creating the machine from a cartridge image, resetting it, shutting it down.
#pragma once
#include <cstdint>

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

// Cartridge footer, at offsets from the end of the image.
inline constexpr int FOOTER_PATCH_A = 10;     // == 1 with FOOTER_PATCH_B == 0x27: patch
inline constexpr int FOOTER_PATCH_B = 8;
inline constexpr int FOOTER_SAVE_TYPE = 5;
inline constexpr int FOOTER_ORIENTATION = 4;  // bit 0: vertical
inline constexpr int FOOTER_MAPPER = 3;       // 1: the 2003 mapper with the clock chip

// Creates the machine from the image; a cartridge clock starts at
// clockHostTime, the host's local time as seconds since 2000-01-01 00:00:00
// (its saved record, if any, then sets it off from there).
int SWAN_Init(uint32_t size, uint8_t* image, int64_t clockHostTime = 0);
void ws_reset();
void SWAN_Reset();
int SWAN_Exit();

// Writes the internal EEPROM, the cartridge's save memory and its clock's
// record to their files
// if they differ from what was last read or written (a write that fails is
// tried again at the next call).
void SWAN_FlushSaves();
// Called every pass of the main loop with the platform clock in ms: flushes
// the save data at most once a second.
void SWAN_SaveTick(uint64_t nowMs);
