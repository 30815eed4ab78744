// The console of the fuzz targets that test the machine alone: one of their
// own, driven through the frame interface with no host layer around it (no
// save files, no window, no sound device), and the idle image they run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/console/console.h"
#include "core/ws/machine.h"

// Made at the first use and kept for the process (it is large); each input
// powers it on afresh, so that a failure replays on its own.
kest::Console& fuzz_console();
inline Machine& fuzz_machine() { return fuzz_console().machine(); }
// Powers the console on from the image, blank save memory and the internal
// EEPROM as from the factory, and resets it as kest starts a run; false when
// the console refuses the image.
bool fuzz_power_on(const std::vector<uint8_t>& image);
void fuzz_power_off();
// An image of size bytes of idle code everywhere: HLT, then a short jump back
// to it, so the machine only wakes for interrupts whatever address it runs.
std::vector<uint8_t> fuzz_idle_image(size_t size);
