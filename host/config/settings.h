// The player's settings: the config file (kest.ini, an INI file read with
// inih) and the defaults it starts from. The command line overrides them.
//
//   [kest]        portable, scale, fullscreen, color, ghosting, volume,
//                 audio_latency, rotation, boot_rom
//   [owner]       name, birthday
//   [keyboard]    one key per control (host/platform/keymap.h), SDL key names
//   [controller]  the same with SDL game controller button names, and
//                 x_pad_stick, y_pad_stick (left, right or none)
//
// Unknown sections and keys and bad values are reported, one line each with
// the file, line and key, and ignored.
#pragma once
#include <string>

enum class Rotation { Auto, Horizontal, Vertical };

struct KestSettings {
  bool portable = false;
  int scale = 3;
  bool fullscreen = false;
  int scheme = 0;  // monochrome colours: 0 white, 1 amber, 2 green, 3 blue
  bool ghosting = false;
  int volume = 100;         // percent, as the volume keys step it
  int audioLatencyMs = 40;  // how much sound the desktop keeps queued at most
  Rotation rotation = Rotation::Auto;
  std::string ownerName;      // empty: leave the console's as it is
  std::string ownerBirthday;  // YYYY-MM-DD, empty: as it is
  std::string bootRom;        // the player's boot ROM image, empty: none
};

inline constexpr int MIN_AUDIO_LATENCY_MS = 20;
inline constexpr int MAX_AUDIO_LATENCY_MS = 500;

// The settings in force (the defaults until settings_load).
KestSettings& settings();

// Reads path into settings() and the key bindings, over the defaults.
// A missing file is fine when it need not exist (the default path); else
// one line says it cannot be read and false is returned.
bool settings_load(const char* path, bool mustExist);
// Parses text as the contents of a file called name (for tests).
void settings_load_text(const char* name, const std::string& text);
// Everything back to the defaults.
void settings_reset();

// The defaults as a config file, every key with a comment.
std::string settings_default_text();
// Writes settings_default_text() to path, refusing to replace a file there;
// false with one line when it cannot.
bool settings_write_defaults(const char* path);
