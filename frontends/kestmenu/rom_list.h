// The list of cartridge images found in the ROM directory.
#pragma once

constexpr int kRomListCapacity = 350;
constexpr int kRomNameSize = 256;  // a name of at most 255 characters and its terminator

extern char rom_list[kRomListCapacity][kRomNameSize];
extern int rom_count;

// True for names ending in ".wsc", ".ws" or ".zip", compared case-sensitively.
bool is_rom_name(const char* name);

// Fills rom_list with the accepted names of the directory, in alphasort
// (byte) order, and sets rom_count. Entries are not told apart from
// directories. A missing or unreadable directory gives an empty list; names
// beyond the list's capacity, or too long for an entry, are left out.
void scan_rom_directory(const char* directory);
