// The console's boot ROM, when the player supplies one (none comes with
// kest): 4 KiB on the WonderSwan, 8 KiB on the Color, over the top of the
// address space (0xFF000 / 0xFE000 up to 0xFFFFF) from power-on until the
// program sets the lock bit of port 0xA0. The processor starts in it at
// FFFF:0000; it shows the splash and the owner's screens, then locks itself
// out and jumps to the cartridge's entry point. Without one the console
// starts at the cartridge's entry, as after the boot ROM.
#pragma once
#include <cstdint>

struct Machine;

inline constexpr uint32_t BOOT_ROM_MONO_SIZE = 0x1000;
inline constexpr uint32_t BOOT_ROM_COLOUR_SIZE = 0x2000;

// Keeps a copy of the image for the next resets; false (nothing kept) when
// its size is neither 4 KiB nor 8 KiB.
bool ws_bootRom_set(Machine& m, const uint8_t* image, uint32_t size);
void ws_bootRom_clear(Machine& m);
bool ws_bootRom_present(const Machine& m);

// At reset, after the power-on port values: the lock bit cleared and the
// boot ROM mapped, so the processor starts in it.
void ws_bootRom_powerOn(Machine& m);
// After the linear banks were mapped (port 0xC0, a lock, a state loaded):
// while the lock bit is clear, the top bank is the cartridge's with the boot
// ROM over its end.
void ws_bootRom_overlay(Machine& m);
