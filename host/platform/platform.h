// The platform kest runs on, as the rest of the program uses it: four
// 320 x 240 frames of colour indices shown in turn through a palette (or a
// palette per line), a millisecond clock, the button word of the keys and
// controllers, a sound thread that takes blocks from the sample ring, the
// output volume and an exit hook. Two backends stand behind it: the desktop
// (SDL2) and headless (virtual clock and virtual sound device).
#pragma once
#include <cstdint>

#include "host/platform/picture_frame.h"

// The frame being drawn: FRAME_WIDTH x FRAME_HEIGHT bytes, rows of
// FRAME_WIDTH; platform_flip shows it and moves on to the next.
extern uint8_t* platform_frame;

// Button word bits (1 = pressed): the handheld's stick (its diagonals are
// contacts of their own), buttons and volume keys
inline constexpr uint32_t BUTTON_UP = 1u << 0;
inline constexpr uint32_t BUTTON_UPLEFT = 1u << 1;
inline constexpr uint32_t BUTTON_LEFT = 1u << 2;
inline constexpr uint32_t BUTTON_DOWNLEFT = 1u << 3;
inline constexpr uint32_t BUTTON_DOWN = 1u << 4;
inline constexpr uint32_t BUTTON_DOWNRIGHT = 1u << 5;
inline constexpr uint32_t BUTTON_RIGHT = 1u << 6;
inline constexpr uint32_t BUTTON_UPRIGHT = 1u << 7;
inline constexpr uint32_t BUTTON_START = 1u << 8;
inline constexpr uint32_t BUTTON_SELECT = 1u << 9;
inline constexpr uint32_t BUTTON_L = 1u << 10;
inline constexpr uint32_t BUTTON_R = 1u << 11;
inline constexpr uint32_t BUTTON_A = 1u << 12;
inline constexpr uint32_t BUTTON_B = 1u << 13;
inline constexpr uint32_t BUTTON_X = 1u << 14;
inline constexpr uint32_t BUTTON_Y = 1u << 15;
inline constexpr uint32_t BUTTON_VOL_DOWN = 1u << 22;
inline constexpr uint32_t BUTTON_VOL_UP = 1u << 23;
inline constexpr uint32_t BUTTON_PUSH = 1u << 27;
// Host extras in spare bits: the console's Y pad (up, right, down, left),
// which no handheld button drives.
inline constexpr uint32_t BUTTON_Y1 = 1u << 16;
inline constexpr uint32_t BUTTON_Y2 = 1u << 17;
inline constexpr uint32_t BUTTON_Y3 = 1u << 18;
inline constexpr uint32_t BUTTON_Y4 = 1u << 19;

// Opens the backend (the desktop, unless headless was asked for or no
// display can be opened), the frames, the clock, the sound device with its
// thread paused, and registers platform_shut_down to run at exit.
void platform_init();
void platform_shut_down();
// Milliseconds from an arbitrary origin, 64 bits so that it never wraps.
uint64_t platform_clock_ms();
uint32_t platform_read_buttons();
void platform_set_volume(int left, int right);
void platform_pause_sound(int pause);
void platform_set_palette_colour(int r, int g, int b, int index);
void platform_upload_palette();
// The drawn frame's colours line by line, for the next flip (in place of
// the palette: a frame whose palette changed while it was drawn needs more
// than one table).
struct LineColours;
void platform_set_line_colours(const LineColours& colours);
void platform_flip();
// The console's picture shown: the next frame filled from it (turned for a
// vertical cartridge), then flipped. The headless backend shows nothing, so
// there the frame is filled only when the shown frame is looked at (a
// screenshot, platform_shown_frame); the picture must then still be the one
// shown, which holds because the frame loop shows every frame it draws
// before anything looks at the shown one.
void platform_show_picture(const uint8_t (*picture)[PICTURE_WIDTH], bool turned);
// At the start of a run: every drawing buffer filled with the border colour
// (shown black) and flipped once, so that a run that ends before its first
// frame still shows, and writes, a black picture.
void platform_blank_screens();
// A machine was just made: the screens blanked, and the sound let out from
// an empty ring.
void platform_start_run();

// Host settings, filled from the command line before platform_init.
inline constexpr int PLATFORM_ROTATION_AUTO = 0;
inline constexpr int PLATFORM_ROTATION_HORIZONTAL = 1;
inline constexpr int PLATFORM_ROTATION_VERTICAL = 2;

struct PlatformOptions {
  bool headless = false;      // --headless, or no display could be opened
  bool fullscreen = false;    // --full
  int scale = 3;              // --scale N
  const char* wavPath = nullptr;         // --wav FILE: record what the sound device plays
  const char* screenshotPath = nullptr;  // --screenshot FILE: last shown frame at the end
  int frameLimit = -1;        // --frames N: quit once N frames are emulated (-1: no limit)
  bool ghosting = false;      // --ghosting: the window blends each frame with the previous one
  // The window's view: as the cartridge asks, always level or always turned
  // (R turns it from there).
  int rotation = PLATFORM_ROTATION_AUTO;
  int audioLatencyMs = 40;    // the most sound the desktop keeps queued
};
extern PlatformOptions platform_options;

// True once the player or a signal asked the run to end (window close,
// SIGINT, SIGTERM); the key reading turns it into the quit request.
bool platform_quit_requested();
// How many more frames the run may emulate before its frame limit
// (UINT64_MAX without one).
uint64_t platform_frames_allowed();
void platform_request_quit();
// "desktop" or "headless" once platform_init has chosen, else null.
const char* platform_backend_name();

// The frames drawn into and shown in turn.
inline constexpr int FRAME_BUFFERS = 4;

// The buffer shown by the latest flip (null before the first), and the
// colours it was shown in: per line, and those of its first line.
const uint8_t* platform_shown_frame();
const LineColours& platform_shown_colours();
const uint8_t (*platform_uploaded_palette())[3];
// Writes the last shown picture as a PNG (vertical when the running
// cartridge is); false with a line on stderr when it cannot.
bool platform_save_screenshot(const char* path);
