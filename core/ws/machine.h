// Creating the machine from a cartridge image, resetting it, shutting it down.
#pragma once
#include <cstdint>
#include <span>

#include "core/audio/sound.h"
#include "core/gpu/display.h"
#include "core/nec/processor.h"
#include "core/ws/boot_rom.h"
#include "core/ws/memory_block.h"
#include "core/ws/rtc.h"

// Everything the console holds while it runs: one object per console, so
// that a state is this object's fields and two consoles can run side by side.
struct Machine {
  NecProcessor cpu;
  // The bank table: where each 64 KiB bank of the address space reads
  // (internal RAM, the SRAM window, image banks, the boot ROM's overlay).
  uint8_t* romMap[16];
  WsState ws;
  Display display;
  Sound sound;
  // The cartridge image as loaded, which the machine reads in place, and
  // the footer's save memory: the SRAM or cartridge EEPROM address masks
  // (0 without one).
  uint8_t* romAddr;
  uint32_t romSize;
  uint32_t sramAddressMask;
  uint32_t eEepromAddressMask;
  // The console's own EEPROM: the owner's name and birthday and the
  // console's settings.
  uint8_t internalEeprom[WS_INTERNAL_EEPROM_SIZE];
  // The console's keys held (ConsoleKey bits), latched for the frame.
  uint32_t key;
  // The cartridge clock, fitted when the footer's mapper byte says so.
  RtcClock rtcClock;
  bool rtcFitted;
  // The player's boot ROM, if given (bootRomSize 0: none), and bank 15 with
  // it over its top, while it is mapped.
  uint8_t bootRom[BOOT_ROM_COLOUR_SIZE];
  uint32_t bootRomSize;
  uint8_t bootOverlay[0x10000];
  // The line being run, 0..158 (159 between frames), and whether the
  // processor is inside its slice: the slice ends at the line's end, and the
  // causes, counters and timers of the next line's start come between it and
  // the next slice.
  int scanline;
  bool lineRunning;
  // True while the reset writes the power-on values through the ports.
  bool portResetPass;
  // Frames emulated and frames drawn since the cartridge started (they
  // travel with a state).
  int framesRendered;
  int framesDisplayed;
  // The identity a state carries: the image as loaded, before the start-up
  // patch one cartridge gets (its size and CRC-32), once it is known.
  uint32_t stateImageSize;
  uint32_t stateImageCrc;
  bool stateImageKnown;
  // Made from a cartridge (SWAN_Init) and not yet shut down.
  bool created;
};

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
int SWAN_Init(Machine& m, uint32_t size, uint8_t* image, int64_t clockHostTime = 0);
void ws_reset(Machine& m);
void SWAN_Reset(Machine& m);
int SWAN_Exit(Machine& m);

// The cartridge's save memory (SRAM or EEPROM, of the footer's size) as a
// live span; empty while no machine runs or the cartridge keeps none. The
// console's own EEPROM is internalEeprom, the clock's record
// ws_rtc_saveRecord's.
std::span<uint8_t> ws_cartridgeSave(Machine& m);
