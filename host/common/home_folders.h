// Where a player's files live. After the XDG base-directory convention,
// shared by kest and kestmenu:
//   config:  $XDG_CONFIG_HOME/kest/   (default ~/.config/kest/), kest.ini
//   data:    $XDG_DATA_HOME/kest/     (default ~/.local/share/kest/): swan.eep,
//            the cartridge saves NAME-CRC.srm, the state slots NAME-CRC.st0-9,
//            and screenshots/NAME-001.png, ...
// In portable mode both are the folder holding the kest binary: asked for
// with --portable or "portable = true" in the config file, and taken on by
// itself when a kest.ini sits beside the binary.
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* CONFIG_FILE_NAME = "kest.ini";

struct HomeFolders {
  std::string config;  // ends with '/'
  std::string data;    // ends with '/'
  bool portable = false;
};

// The folder holding the running executable, with a trailing '/' ("" when
// it cannot be told).
std::string executable_folder();
// True when a kest.ini sits beside the binary, which makes the run portable.
bool portable_config_beside_binary();

// The folders for this run, from the environment (XDG_CONFIG_HOME,
// XDG_DATA_HOME, HOME; relative XDG paths are ignored, as the convention
// says) or the binary's folder when portable. Creates nothing.
HomeFolders home_folders_find(bool portable);

// Creates the data folder (and its parents) and points the save files at
// it: boot_path and save_dir. When it cannot be made, one line says so and
// the save files stay in the working directory, as before. Returns false then.
bool home_folders_use(const HomeFolders& folders);

// Makes a folder and its parents (mode 0700); false with one line when it
// cannot.
bool home_make_folder(const std::string& path);
// The config file of this run: FILE of --config, else kest.ini in the
// config folder.
std::string home_config_file(const HomeFolders& folders);

// Back to no folders and no cartridge: the save files in the working
// directory, as code that never calls home_folders_use has them.
void home_folders_reset();

// The save name of a cartridge: the image's file name without folder and
// extension, a dash and the CRC-32 of the image as loaded in eight hex digits
// ("games/Kestrel.zip" -> "Kestrel-1a2b3c4d"), so two different images with
// the same file name never share a save. Sets roms_name; false (with a line)
// when it does not fit.
bool home_set_cartridge(const char* imagePath, const uint8_t* image, uint32_t size);
// The CRC-32 that names a cartridge's files.
uint32_t home_cartridge_crc(const uint8_t* image, uint32_t size);

// Older versions kept "NAME.srm", the state slots "NAME.st0"-"NAME.st9" and
// "swan.eep" in the working directory. A file found there while the data
// folder has none of its own is moved into the data folder under its new
// name, once, with one line saying so.
void home_pick_up_old_saves();

// The game's name for titles and screenshots: the image's file name
// without folder and extension ("" before home_set_cartridge).
const char* home_game_name();
// path shortened for the window: relative to the data folder when inside
// it ("screenshots/Game-001.png").
const char* home_short_path(const char* path);

// The next free screenshot name, data/screenshots/NAME-001.png up to -999
// (the folder is made when missing); false with a line when none is free or
// the folder cannot be made.
bool home_next_screenshot_path(char* out, int size);
