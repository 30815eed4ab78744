// The display's part of the machine: what the renderer has drawn.
#pragma once
#include <cstdint>

#include "core/gpu/picture.h"

struct Display {
  // The last drawn frame as colour indices, console line by console line (a
  // vertical cartridge's too: turning it is the front end's business).
  uint8_t picture[PICTURE_HEIGHT][PICTURE_WIDTH];
};
