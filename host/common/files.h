// Cartridge image loading: a plain file or the first member of a zip archive.
#pragma once
#include <cstdint>

inline constexpr uint32_t ROM_MIN_SIZE = 0x10000;     // one 64 KiB bank
inline constexpr uint32_t ROM_MAX_SIZE = 0x1000000;   // 16 MiB: all the bank registers reach

int load_rom(const char* path, uint8_t** buffer, uint32_t* size);

// Why the last load_rom call failed, as a short phrase for the line after
// the "not valid" message ("no such file", "is a directory", ...); empty
// after a success.
const char* load_rom_failure_reason();
