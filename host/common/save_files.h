// Save-data files: the internal EEPROM image, the cartridge save file and
// the record of the cartridge's clock beside it.
#pragma once
#include <cstddef>

#include "host/common/atomic_write.h"

inline constexpr int SAVE_PATH_SIZE = 1024;
extern char boot_path[SAVE_PATH_SIZE];
extern char save_dir[SAVE_PATH_SIZE];
extern char roms_name[SAVE_PATH_SIZE];
extern char sram_path[SAVE_PATH_SIZE];

int read_console_file(const char* name, void* buffer, size_t size);
int write_console_file(const char* name, const void* buffer, size_t size);
int read_cartridge_save(void* buffer, size_t size);
int write_cartridge_save(const void* buffer, size_t size);
// The cartridge clock's record (what a program set, as an offset from the
// host's time): save_dir, roms_name, ".rtc".
int read_clock_record(void* buffer, size_t size);
int write_clock_record(const void* buffer, size_t size);

// Fills roms_name with the image's file name without directory and extension
// ("dir/game.zip" -> "game"), so each cartridge keeps its own save file.
// Returns 0, with a line on stderr, when the name cannot form a save-file
// path; the cartridge save is then neither read nor written.
int set_roms_name(const char* image_path);

// False while the last write of the internal EEPROM file, of the
// cartridge save or of its clock's record failed (each was reported once): the run's end status says
// so. A save the player made read-only is not a failure; it is kept.
bool save_files_written();
