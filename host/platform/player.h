// The desktop's player controls, between the SDL backend and the machine:
// a frame clock that can stop (pause), step (frame advance), race
// (fast-forward) and stand while the machine goes back (rewind); the ten
// state slots; the turned view with its turned controls; and what the
// window shows (the picture turned as asked, the ghosting filter, the key
// list).
#pragma once
#include <cstdint>

#include "host/platform/keymap.h"

// The window shows the picture as it would appear on the console held
// turned a quarter anticlockwise; in that view the controls turn with it.
// The desktop clock runs this many times faster while fast-forwarding, so
// every pass of the frame loop finds its 10 frames due.
inline constexpr uint32_t FAST_FORWARD_FACTOR = 64;
inline constexpr int STATE_SLOTS = 10;

// At the opening of the window: everything off, the clock at the real time.
void player_reset();

// A key event of one of the player's bindings (shift: a Shift key is held).
void player_key(const KeyBinding& binding, bool down, bool repeat, bool shift);
// The controller's fast-forward button, as read on this pass.
void player_set_pad_fast_forward(bool held);

// The desktop's frame clock in milliseconds.
uint64_t player_clock_read();
// Whether a sound device plays the ring: the clock then follows its pace.
void player_set_sound_device(bool open);
// Between passes of the frame loop: the asked-for slot saves and loads, a
// rewind step or a rewind snapshot, and the wait of an idle pass.
void player_end_of_pass();

bool player_paused();
bool player_fast_forwarding();
bool player_rewinding();
// True while the sound is to be dropped rather than played.
bool player_sound_muted();

// Whether the window shows the picture turned (portrait): a vertical
// cartridge's is, until R turns it back, and R turns a horizontal one.
bool player_view_turned();
// The button word as the turned view's controls give it (unchanged when the
// view is not turned): the arrow keys and d-pad reach the Y pad and W/A/S/D
// and the right stick the X pad, each direction turned a quarter.
uint32_t player_turn_controls(uint32_t buttons);

bool player_ghosting();
bool player_help_shown();
// The path of state slot n: "<save dir><image name>.st<n>"; false, with a
// line on stderr, when it does not fit.
bool player_slot_path(int slot, char* out, int size);

// The picture the window shows: the frame's picture area, console line y
// through argb[tableOfLine[y]] (colour tables as 0xAARRGGBB), turned as the
// view is, blended 50/50 with the previous frame while ghosting is on. Sets
// width and height (PICTURE_WIDTH x PICTURE_HEIGHT, or TURNED_WIDTH x
// TURNED_HEIGHT turned); out must hold PICTURE_WIDTH * PICTURE_HEIGHT pixels.
void player_compose(const uint8_t* frame, const uint32_t (*argb)[256], const uint8_t* tableOfLine,
                    uint32_t* out, int* width, int* height);
// Draws the key list over a picture at twice the composed size (out holds
// width * height pixels, already the picture scaled up): the picture
// darkened, the lines of text in white with a small built-in font.
void player_draw_help(uint32_t* out, int width, int height);
