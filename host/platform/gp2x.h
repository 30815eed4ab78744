// The handheld's platform services as kest uses them: an 8-bit indexed
// 320x240 screen with a palette and flip, a millisecond timer, the button
// word, a sound thread that calls back for blocks, the mixer volume and an
// exit hook. Two backends stand behind it: the desktop (SDL2) and headless
// (virtual clock and virtual sound device).
#pragma once
#include <cstdint>

struct Gp2xVideoLayer {
  uint8_t* screen8;  // the current drawing buffer: 320 x 240 bytes, rows of 320
};
extern Gp2xVideoLayer gp2x_video_RGB[1];

// Button word bits (1 = pressed)
inline constexpr uint32_t GP2X_UP = 1u << 0;
inline constexpr uint32_t GP2X_UPLEFT = 1u << 1;
inline constexpr uint32_t GP2X_LEFT = 1u << 2;
inline constexpr uint32_t GP2X_DOWNLEFT = 1u << 3;
inline constexpr uint32_t GP2X_DOWN = 1u << 4;
inline constexpr uint32_t GP2X_DOWNRIGHT = 1u << 5;
inline constexpr uint32_t GP2X_RIGHT = 1u << 6;
inline constexpr uint32_t GP2X_UPRIGHT = 1u << 7;
inline constexpr uint32_t GP2X_START = 1u << 8;
inline constexpr uint32_t GP2X_SELECT = 1u << 9;
inline constexpr uint32_t GP2X_L = 1u << 10;
inline constexpr uint32_t GP2X_R = 1u << 11;
inline constexpr uint32_t GP2X_A = 1u << 12;
inline constexpr uint32_t GP2X_B = 1u << 13;
inline constexpr uint32_t GP2X_X = 1u << 14;
inline constexpr uint32_t GP2X_Y = 1u << 15;
inline constexpr uint32_t GP2X_VOL_DOWN = 1u << 22;
inline constexpr uint32_t GP2X_VOL_UP = 1u << 23;
inline constexpr uint32_t GP2X_PUSH = 1u << 27;
// Host extras in spare bits: the console's Y pad, which no handheld button drives.
inline constexpr uint32_t HOST_Y1 = 1u << 16;
inline constexpr uint32_t HOST_Y2 = 1u << 17;
inline constexpr uint32_t HOST_Y3 = 1u << 18;
inline constexpr uint32_t HOST_Y4 = 1u << 19;

int gp2x_init(int ticks_per_second, int bpp, int rate, int bits, int stereo, int hz, int solid_font);
void gp2x_deinit();
// Milliseconds from an arbitrary origin, 64 bits so that it never wraps.
uint64_t gp2x_timer_read();
uint32_t gp2x_joystick_read();
void gp2x_sound_volume(int left, int right);
void gp2x_sound_pause(int pause);
void gp2x_video_RGB_color8(int r, int g, int b, int index);
void gp2x_video_RGB_setpalette();
// The drawn frame's colours line by line, for the next flip (in place of
// the palette: a frame whose palette changed while it was drawn needs more
// than one table).
struct LineColours;
void gp2x_video_RGB_setLineColours(const LineColours& colours);
void gp2x_video_RGB_flip(int layer);
// At the start of a run: every drawing buffer filled with the border colour
// (shown black) and flipped once, so that a run that ends before its first
// frame still shows, and writes, a black picture.
void platform_blank_screens();
// A machine was just made: the screens blanked, and the sound let out from
// an empty ring.
void platform_start_run();

// Host settings, filled from the command line before gp2x_init.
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
// "desktop" or "headless" once gp2x_init has chosen, else null.
const char* platform_backend_name();

// Screen geometry and the drawing buffers.
inline constexpr int GP2X_SCREEN_WIDTH = 320;
inline constexpr int GP2X_SCREEN_HEIGHT = 240;
inline constexpr int GP2X_SCREEN_BYTES = GP2X_SCREEN_WIDTH * GP2X_SCREEN_HEIGHT;
inline constexpr int GP2X_VIDEO_BUFFERS = 4;

// The buffer shown by the latest flip (null before the first), and the
// colours it was shown in: per line, and those of its first line.
const uint8_t* platform_shown_frame();
const LineColours& platform_shown_colours();
const uint8_t (*platform_uploaded_palette())[3];
// Writes the last shown picture as a PNG (vertical when the running
// cartridge is); false with a line on stderr when it cannot.
bool platform_save_screenshot(const char* path);
