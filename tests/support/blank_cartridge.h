// A cartridge that does nothing, for tests of what the host layer shows
// around one: powered on in the run's console, horizontal or vertical as its
// footer says.
#pragma once

// Powers the run's console on with 64 KiB of NOPs whose footer marks the
// cartridge vertical or not.
void power_on_blank_cartridge(bool vertical);
