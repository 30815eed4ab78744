// SDL keyboard events for tests of the desktop backend (SDL's dummy video
// driver delivers pushed events like real ones).
#pragma once
#include <SDL.h>

SDL_Event sdl_key_event(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE);
// Pushes a key press or release onto SDL's queue; fails the test if SDL refuses.
void push_key(SDL_Scancode code, bool down, uint16_t mod = KMOD_NONE);
