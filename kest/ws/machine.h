// Creating the machine from a cartridge image, resetting it, shutting it down.
#pragma once
#include <cstdint>

// Cartridge footer, at offsets from the end of the image.
inline constexpr int FOOTER_PATCH_A = 10;     // == 1 with FOOTER_PATCH_B == 0x27: patch
inline constexpr int FOOTER_PATCH_B = 8;
inline constexpr int FOOTER_SAVE_TYPE = 5;
inline constexpr int FOOTER_ORIENTATION = 4;  // bit 0: vertical

int SWAN_Init(uint32_t size, uint8_t* image);
void ws_reset();
void SWAN_Reset();
int SWAN_Exit();

// Writes the internal EEPROM and the cartridge's save memory to their files
// if they differ from what was last read or written (a write that fails is
// tried again at the next call).
void SWAN_FlushSaves();
// Called every pass of the main loop with the platform clock in ms: flushes
// the save data at most once a second.
void SWAN_SaveTick(uint64_t nowMs);
