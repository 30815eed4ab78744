#include "frontends/kestmenu/handover.h"

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "frontends/kestmenu/screens.h"
#include "frontends/kestmenu/settings.h"

std::vector<std::string> emulator_arguments() {
  std::vector<std::string> args = {emulator_path(), rom_directory() + "/" + chosen_rom, "--speed",
                                   std::to_string(cpu_clock), "--color", kThemeNames[mono_theme]};
  if (fullscreen) args.push_back("--full");
  return args;
}

namespace {

// Replaces the process with the program; returns only when that fails. The
// display and joystick stay open: the new program takes the devices over.
void exec_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Whatever is still buffered would be lost with the old process image.
  std::fflush(stdout);
  execvp(argv[0], argv.data());
}

}  // namespace

void leave_launcher() {
  if (launch_flag) {
    // The emulator's save files are named relative to its own directory.
    if (chdir(menu_home.c_str()) == 0) exec_program(emulator_arguments());
  } else if (!system_menu.empty()) {
    // Like the GP2X menu, which is started from its own directory.
    const size_t slash = system_menu.rfind('/');
    const std::string dir = slash == 0 ? "/" : system_menu.substr(0, slash);
    if (slash == std::string::npos || chdir(dir.c_str()) == 0) exec_program({system_menu});
  }
  SDL_Quit();
  std::exit(0);
}
