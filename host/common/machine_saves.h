// A console's save memory and its files: the console's own EEPROM
// ("swan.eep"), the cartridge's SRAM or EEPROM (".srm") and the clock's
// record (".rtc"). Read once the console is on, written back within a
// second or so of the game changing them (so that a crash, a kill or a power
// cut loses at most that second) and at the end of the run.
#pragma once
#include <cstdint>

#include "core/console/console.h"

// Reads the save files into the console just powered on; memory whose file
// is missing (or shorter) keeps what the console holds there.
void machine_saves_load(kest::Console& console);
// Writes the internal EEPROM, the cartridge's save memory and its clock's
// record to their files if they differ from what was last read or written
// (a write that fails is tried again at the next call).
void machine_saves_flush(kest::Console& console);
// Called every pass of the main loop with the platform clock in ms: flushes
// the save data at most once a second.
void machine_saves_tick(kest::Console& console, uint64_t nowMs);
// At the end of the run, before the console is powered off: the internal
// EEPROM and the cartridge's save memory written whatever they hold, the
// clock's record if a program changed it.
void machine_saves_write_at_exit(kest::Console& console);
