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
