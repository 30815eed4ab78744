// Leaving the launcher: its process becomes the emulator or the system menu.
#pragma once
#include <string>
#include <vector>

// The emulator's command line for the chosen ROM and options: the emulator's
// path, "<ROM directory>/<name>" (the directory ends in a slash, so the path
// holds a double slash), "--speed" and the clock, "--color" and the theme in
// lower case, and "--full" when full screen is on.
std::vector<std::string> emulator_arguments();

// Acts on launch_flag: executes the emulator from the home directory, or the
// system menu, from its own directory, when one is set. When there is none,
// or the exec fails, shuts SDL down and ends the process with status 0.
[[noreturn]] void leave_launcher();
