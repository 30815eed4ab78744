// The console's keys; the keypad matrix at port 0xB5.
#pragma once
#include <cstdint>

struct Machine;

// Key word bits
inline constexpr uint32_t KEY_START = 0x2;
inline constexpr uint32_t KEY_A = 0x4;
inline constexpr uint32_t KEY_B = 0x8;
inline constexpr uint32_t KEY_X1 = 0x10;
inline constexpr uint32_t KEY_X2 = 0x20;
inline constexpr uint32_t KEY_X3 = 0x40;
inline constexpr uint32_t KEY_X4 = 0x80;
inline constexpr uint32_t KEY_Y1 = 0x100;
inline constexpr uint32_t KEY_Y2 = 0x200;
inline constexpr uint32_t KEY_Y3 = 0x400;
inline constexpr uint32_t KEY_Y4 = 0x800;
// Port 0xB5 read: the selected rows (as written) with the keys of those rows
// held at this moment.
uint8_t ws_keypadRead(Machine& m);
// The key cause, sampled once a frame at the start of the vertical blank: a
// key of the selected rows pressed since the last sample raises it.
void ws_keypadFrameSample(Machine& m);
