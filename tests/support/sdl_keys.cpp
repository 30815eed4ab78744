/*
 * Fills in keyboard events by hand and queues them for whatever polls SDL next.
 */
#include "support/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstring>

SDL_Event sdl_key_event(SDL_Scancode code, bool down, uint16_t mod) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  return e;
}

void push_key(SDL_Scancode code, bool down, uint16_t mod) {
  SDL_Event e = sdl_key_event(code, down, mod);
  // SDL_PushEvent returns 0 for a filtered event and a negative value on error.
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
