// The handheld's button word turned into the console's keys: the stick and
// buttons onto the X pad, START, A and B (the desktop's extra bits onto the
// Y pad), L and R held together as the player's quit request, and the two
// volume buttons stepping the output volume.
#pragma once
#include <cstdint>

// The quit request, in a bit of the word check_keys gives that is no key of
// the console: the frame loop takes it out before the keys reach the machine.
inline constexpr uint32_t KEY_QUIT = 0x80000000u;

extern int volume;  // output volume in percent, steps of 2

// The console's keys for the buttons held now (ConsoleKey bits), with
// KEY_QUIT when the player asks to quit; a held volume button steps the
// volume once per call.
uint32_t check_keys();

// Where the buttons are read and the volume is sent: the platform's
// platform_read_buttons and platform_set_volume, or fakes in tests.
extern uint32_t (*button_source)();
extern void (*volume_sink)(int left, int right);
