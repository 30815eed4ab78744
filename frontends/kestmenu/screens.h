// The launcher's screens: the title, the ROM list and the options, one pass
// of each, with their input handling.
#pragma once
#include <SDL/SDL.h>

#include <array>

// Passes 1..199 show the title; pass 200 only draws the background; pass 201
// scans the ROM directory; the list or the options follow from pass 202.
constexpr int kLastTitlePass = 199;
constexpr int kBlankPass = 200;
constexpr int kScanPass = 201;

// List rows are 15 pixels apart; the arrow stands 8 pixels above its row's
// text. Only rows 0..12 are on the screen.
constexpr int kRowSpacing = 15;
constexpr int kListTextX = 30;
constexpr int kListTextY = 45;
constexpr int kListArrowX = 10;
constexpr int kListFirstArrowY = 37;
constexpr int kListVisibleRows = 13;
constexpr int kListLastArrowY = kListFirstArrowY + kRowSpacing * (kListVisibleRows - 1);  // 217

// The options screen's three rows: clock, theme, full screen.
constexpr int kOptionsArrowX = 50;
constexpr int kClockRowY = 97;
constexpr int kThemeRowY = 112;
constexpr int kFullRowY = 127;

// The clock cycle that Right steps through, in MHz.
constexpr std::array<int, 16> kClockSteps = {200, 225, 233, 245, 250, 255, 260, 265,
                                              266, 270, 275, 280, 285, 290, 295, 300};
constexpr const char* kThemeNames[] = {"white", "amber", "green", "blue"};
constexpr int kThemeCount = 4;

// The GP2X controls as joystick 0's buttons.
constexpr Uint8 kButtonUp = 0;
constexpr Uint8 kButtonDown = 4;
constexpr Uint8 kButtonRight = 6;
constexpr Uint8 kButtonR = 11;
constexpr Uint8 kButtonB = 13;

extern int pass_count;
extern bool options_shown;
extern char chosen_rom[256];
extern int arrow_y;  // 0: not placed yet
extern int cpu_clock;
extern int mono_theme;
extern bool fullscreen;
extern bool launch_flag;  // what leaving does: start the emulator, or go to the system menu
extern bool leave;

// The next value of the clock cycle; a value outside it stays unchanged.
int next_clock(int clock);

void title_screen();
// Draws the list, handles the queued events, draws the arrow and writes the
// "FLECHA" trace. The caller flips.
void list_screen();
// Draws the options, handles the queued events and draws the arrow and the
// values. The caller flips.
void options_screen();
