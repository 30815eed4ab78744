// Save-data files: the internal EEPROM image and the cartridge save file.
#pragma once
#include <cstddef>

inline constexpr int SAVE_PATH_SIZE = 1024;
extern char boot_path[SAVE_PATH_SIZE];
extern char save_dir[SAVE_PATH_SIZE];
extern char roms_name[SAVE_PATH_SIZE];
extern char sram_path[SAVE_PATH_SIZE];

int HAL_Cfg_Load(const char* name, void* buffer, size_t size);
int HAL_Cfg_Save(const char* name, const void* buffer, size_t size);
int HAL_Mem_Load(void* buffer, size_t size);
int HAL_Mem_Save(const void* buffer, size_t size);
