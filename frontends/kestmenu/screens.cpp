#include "frontends/kestmenu/screens.h"

#include <cstdio>
#include <cstring>

#include "frontends/kestmenu/drawing.h"
#include "frontends/kestmenu/rom_list.h"

int pass_count = 0;
bool options_shown = false;
char chosen_rom[256];
int arrow_y = 0;
int cpu_clock = kClockSteps[0];
int mono_theme = 0;
bool fullscreen = true;
bool launch_flag = false;
bool leave = false;

namespace {

// The controls the screens act on; a key and a button may mean the same.
enum class Control { None, Up, Down, Right, ReturnKey, EscapeKey, ButtonB, ButtonR };

Control control_of(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN) {
    switch (e.key.keysym.sym) {
      case SDLK_UP: return Control::Up;
      case SDLK_DOWN: return Control::Down;
      case SDLK_RIGHT: return Control::Right;
      case SDLK_RETURN: return Control::ReturnKey;
      case SDLK_ESCAPE: return Control::EscapeKey;
      default: return Control::None;
    }
  }
  if (e.type == SDL_JOYBUTTONDOWN && e.jbutton.which == 0) {
    switch (e.jbutton.button) {
      case kButtonUp: return Control::Up;
      case kButtonDown: return Control::Down;
      case kButtonRight: return Control::Right;
      case kButtonB: return Control::ButtonB;
      case kButtonR: return Control::ButtonR;
      default: return Control::None;
    }
  }
  return Control::None;
}

// Rows 0..12 wrap into each other: one row below the last visible row goes
// to the first, and any place above the first row goes to the last.
void normalise_list_arrow() {
  if (arrow_y == 0 || arrow_y == kListLastArrowY + kRowSpacing)
    arrow_y = kListFirstArrowY;
  else if (arrow_y >= 1 && arrow_y < kListFirstArrowY)
    arrow_y = kListLastArrowY;
}

// Only an arrow standing on a visible row with an entry chooses: an empty
// row, or a place between rows that Up or Down reached earlier in the same
// pass, names no ROM and the choice is ignored.
void choose_rom() {
  const int offset = arrow_y - kListFirstArrowY;
  if (offset < 0 || offset % kRowSpacing != 0) return;
  const int row = offset / kRowSpacing;
  if (row >= kListVisibleRows || row >= rom_count) return;
  std::memcpy(chosen_rom, rom_list[row], sizeof chosen_rom);
  arrow_y = 0;
  options_shown = true;
}

void handle_list_control(Control c) {
  switch (c) {
    case Control::Up: arrow_y -= kRowSpacing; break;
    case Control::Down:
      // Only while the arrow is above the last entry.
      if (arrow_y < kRowSpacing * (rom_count + 1)) arrow_y += kRowSpacing;
      break;
    case Control::ReturnKey:
    case Control::ButtonB:
      // After a choice the rest of the pass's events go to the list still,
      // as the options screen only starts with the next pass.
      choose_rom();
      break;
    case Control::EscapeKey: leave = true; break;
    case Control::ButtonR:
      launch_flag = false;
      leave = true;
      break;
    case Control::Right:
    case Control::None: break;
  }
}

void handle_options_control(Control c) {
  switch (c) {
    case Control::Up:
      if (arrow_y > kClockRowY) arrow_y -= kRowSpacing;
      break;
    case Control::Down:
      if (arrow_y < kFullRowY) arrow_y += kRowSpacing;
      break;
    case Control::Right:
      if (arrow_y == kClockRowY)
        cpu_clock = next_clock(cpu_clock);
      else if (arrow_y == kThemeRowY)
        mono_theme = (mono_theme + 1) % kThemeCount;
      else if (arrow_y == kFullRowY)
        fullscreen = !fullscreen;
      break;
    case Control::ButtonB:
      launch_flag = true;
      leave = true;
      break;
    case Control::ButtonR:
      launch_flag = false;
      leave = true;
      break;
    // Return only arms the start; Escape then leaves, into the emulator.
    case Control::ReturnKey: launch_flag = true; break;
    case Control::EscapeKey: leave = true; break;
    case Control::None: break;
  }
}

template <typename Handler>
void handle_events(Handler handler) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handler(control_of(e));
}

}  // namespace

int next_clock(int clock) {
  for (size_t i = 0; i < kClockSteps.size(); ++i)
    if (kClockSteps[i] == clock) return kClockSteps[(i + 1) % kClockSteps.size()];
  return clock;
}

void title_screen() {
  draw_text(font, screen, 0, 80, "KEST BETA 2", true);
  draw_text(font, screen, 0, 90, "-----------", true);
  draw_text(font, screen, 50, 105, "BY: ", false);
  draw_text(font, screen, 50, 120, "KEST TEAM -> KEST.EXAMPLE.ORG", false);
  draw_text(font, screen, 50, 135, "SWAN LAB -> SWAN.EXAMPLE.NET", false);
  draw_text(font, screen, 20, 150, "THANKS TO ROBIN, OUR TEST PILOT!", false);
}

void list_screen() {
  draw_text(font, screen, 0, 20, "SELECT ROM", true);
  draw_text(font, screen, 0, 30, "------------", true);
  for (int i = 0; i < rom_count; ++i) {
    draw_text(font, screen, kListTextX, kListTextY + kRowSpacing * i, upper_copy(rom_list[i]), false);
    normalise_list_arrow();
  }
  handle_events(handle_list_control);
  draw_arrow(kListArrowX, arrow_y);
  // Flushed every pass: with no line breaks nothing else would push it out.
  std::printf("FLECHA: %i", arrow_y);
  std::fflush(stdout);
}

void options_screen() {
  draw_text(font, screen, 0, 80, "OPTIONS", true);
  draw_text(font, screen, 0, 90, "---------", true);
  draw_text(font, screen, 70, 105, "CPU CLOCK:", false);
  draw_text(font, screen, 70, 120, "WS MONO THEME:", false);
  draw_text(font, screen, 70, 135, "FULLSCREEN:", false);
  if (arrow_y == 0) arrow_y = kClockRowY;
  handle_events(handle_options_control);
  draw_arrow(kOptionsArrowX, arrow_y);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%i", cpu_clock);
  draw_text(font, screen, 155, 105, clock, false);
  draw_text(font, screen, 185, 120, upper_copy(kThemeNames[mono_theme]), false);
  draw_text(font, screen, 160, 135, fullscreen ? "ON" : "OFF", false);
}
