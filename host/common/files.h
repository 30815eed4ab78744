// Cartridge image loading: a plain file or the first member of a zip archive.
#pragma once
#include <cstdint>

#include "core/console/console.h"  // IMAGE_MIN_SIZE, IMAGE_MAX_SIZE

int load_rom(const char* path, uint8_t** buffer, uint32_t* size);

// Why the last load_rom call failed, as a short phrase for the line after
// the "not valid" message ("no such file", "is a directory", ...); empty
// after a success.
const char* load_rom_failure_reason();
