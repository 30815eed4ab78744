// kestmenu, the launcher: title, ROM list and options screens, then the
// hand-over to the emulator. One pass of the loop draws one whole screen.
#include <SDL/SDL.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontends/kestmenu/drawing.h"
#include "frontends/kestmenu/handover.h"
#include "frontends/kestmenu/rom_list.h"
#include "frontends/kestmenu/screens.h"
#include "frontends/kestmenu/settings.h"
#include "host/common/standard_descriptors.h"

namespace {

// The GP2X flip waits for the display's refresh, which paces the passes (and
// so the title's 199 passes); a host display may not, so each shown pass is
// held to one refresh of a 60 Hz display.
constexpr Uint32 kPassMilliseconds = 1000 / 60;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "kestmenu: %s\n", message.c_str());
  SDL_Quit();
  std::exit(1);
}

void push_scripted_events(int pass) {
  for (auto& scripted : event_script)
    if (scripted.pass == pass) SDL_PushEvent(&scripted.event);
}

// Saved through a temporary name so that a test never reads half a file.
void save_screenshots(int pass) {
  for (const auto& shot : screenshot_requests) {
    if (shot.pass != pass) continue;
    const std::string tmp = shot.file + ".tmp";
    if (SDL_SaveBMP(screen, tmp.c_str()) != 0 || std::rename(tmp.c_str(), shot.file.c_str()) != 0) {
      std::remove(tmp.c_str());
      fail("cannot save the screenshot " + shot.file);
    }
  }
}

void hold_pass(Uint32 start) {
  const Uint32 spent = SDL_GetTicks() - start;
  if (spent < kPassMilliseconds) SDL_Delay(kPassMilliseconds - spent);
}

}  // namespace

int main(int argc, char** argv) {
  open_missing_standard_descriptors();
  std::string error;
  switch (parse_command_line(argc, argv, error)) {
    case CommandLine::Help: print_usage(); return 0;
    case CommandLine::Error: std::fprintf(stderr, "kestmenu: %s\n", error.c_str()); return 2;
    case CommandLine::Run: break;
  }
  // The images are read from the working directory.
  if (chdir(menu_home.c_str()) != 0)
    fail("cannot change to the home directory " + menu_home + ": " + std::strerror(errno));
  if (!setup_display(error)) fail(error);
  background = load_image(kBackgroundFile, false, error);
  if (!background) fail(error + " (in " + menu_home + ")");
  font = load_image(kFontFile, true, error);
  if (!font) fail(error + " (in " + menu_home + ")");

  for (;;) {
    const Uint32 start = SDL_GetTicks();
    // Counting stops once the screens no longer depend on it (after about a
    // year of passes), so it cannot overflow.
    if (pass_count < INT_MAX) ++pass_count;
    push_scripted_events(pass_count);
    draw_background();
    bool shown = true;
    if (pass_count <= kLastTitlePass) {
      title_screen();
    } else if (pass_count == kBlankPass) {
      shown = false;
    } else if (pass_count == kScanPass) {
      scan_rom_directory(rom_directory().c_str());
      arrow = load_image(kArrowFile, true, error);
      if (!arrow) fail(error + " (in " + menu_home + ")");
      shown = false;
    } else {
      leave = false;
      if (options_shown)
        options_screen();
      else
        list_screen();
    }
    if (shown) flip_screen();
    save_screenshots(pass_count);
    if (shown && paced) hold_pass(start);
    if (leave) leave_launcher();
    if (stop_after_passes != 0 && pass_count >= stop_after_passes) {
      std::fflush(stdout);
      SDL_Quit();
      return 0;
    }
  }
}
