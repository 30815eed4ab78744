// What the shared platform code asks of a backend (desktop or headless).
#pragma once
#include <cstdint>

struct LineColours;

struct PlatformBackend {
  const char* name;
  // false (with the reason in the notice buffer) when the backend cannot run here
  bool (*open)(char* notice, int noticeSize);
  void (*close)();
  uint64_t (*timer_read)();  // milliseconds
  // The buttons of the devices, after pumping their events.
  uint32_t (*read_buttons)();
  // Runs after the buttons were read, which the frame loop does once per pass.
  void (*end_of_pass)();
  // Shows a flipped 320 x 240 indexed frame in the colours of its lines.
  void (*show)(const uint8_t* frame, const LineColours& colours);
};

extern const PlatformBackend desktop_backend;
extern const PlatformBackend headless_backend;

// The body of the sound thread for one block of n stereo frames: silence
// while paused, else the ring's next block, recorded when a WAV is open.
// Only the backend's sound thread (or the headless pass) calls it.
void platform_sound_block(int16_t* out, int n);
// While muted the sound thread plays silence and drops what the ring holds
// (the desktop's fast-forward and rewind).
void platform_mute_sound(bool mute);
// Output gain per channel in percent, from platform_set_volume.
int platform_gain_left();
int platform_gain_right();

// The desktop backend's window, null when none is open.
struct SDL_Window;
SDL_Window* desktop_window();
