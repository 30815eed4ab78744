// Where the launcher lives on this host, and its command-line options.
//
// On the GP2X everything is under /mnt/sd/kest; on a host the home directory
// is the one that holds the kestmenu executable, or the one --home names:
// the images are read from it, its "roms/" is the ROM directory and its
// "kest" the emulator. The remaining options drive the launcher from tests.
#pragma once
#include <SDL/SDL.h>

#include <string>
#include <vector>

extern std::string menu_home;    // absolute, without a trailing slash
extern std::string system_menu;  // program run when leaving without a game; empty: none

// One event of an --events script, pushed onto SDL's queue at the start of
// its pass.
struct ScriptedEvent {
  int pass;
  SDL_Event event;
};
struct ScreenshotRequest {
  int pass;
  std::string file;
};

extern int stop_after_passes;  // --frames: end with status 0 after this pass; 0: never
extern bool paced;             // hold each shown pass to 1/60 s (off with --unpaced)
extern std::vector<ScriptedEvent> event_script;
extern std::vector<ScreenshotRequest> screenshot_requests;

// "<home>/roms/" (with the trailing slash; the --roms folder instead when
// given) and "<home>/kest".
std::string rom_directory();
std::string emulator_path();

enum class CommandLine { Run, Help, Error };
// Reads the options into the globals above. Error leaves a one-line
// description in `error`.
CommandLine parse_command_line(int argc, char** argv, std::string& error);
void print_usage();

// Parses an event script: lines "PASS EVENT", EVENT being one of up, down,
// left, right, return, escape, space (key presses) or "button N" (a press of
// joystick 0's button N); '#' starts a comment line.
bool read_event_script(const std::string& file, std::vector<ScriptedEvent>& events, std::string& error);
