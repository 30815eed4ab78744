// The running machine's save memory and its files: the console's own EEPROM
// ("swan.eep"), the cartridge's SRAM or EEPROM (".srm") and the clock's
// record (".rtc"). Read once the machine is made, written back within a
// second or so of the game changing them (so that a crash, a kill or a power
// cut loses at most that second) and at the end of the run.
#pragma once
#include <cstdint>

// Reads the save files into the machine just made (after SWAN_Init); memory
// whose file is missing stays as the machine made it.
void machine_saves_load();
// Writes the internal EEPROM, the cartridge's save memory and its clock's
// record to their files if they differ from what was last read or written
// (a write that fails is tried again at the next call).
void machine_saves_flush();
// Called every pass of the main loop with the platform clock in ms: flushes
// the save data at most once a second.
void machine_saves_tick(uint64_t nowMs);
// At the end of the run, before SWAN_Exit: the internal EEPROM and the
// cartridge's save memory written whatever they hold, the clock's record if
// a program changed it.
void machine_saves_write_at_exit();
