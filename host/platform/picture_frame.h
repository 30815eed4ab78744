// The platform's 320 x 240 frame filled from the console's picture, just
// before the frame is shown: a level picture at column 48, row 48; a
// vertical cartridge's picture turned, at column 88, row 9. The rest of the
// frame keeps what it holds (the border the machine's start filled in).
#pragma once
#include <cstdint>

#include "core/gpu/picture.h"

inline constexpr int FRAME_WIDTH = 320;
inline constexpr int FRAME_HEIGHT = 240;
inline constexpr int FRAME_BYTES = FRAME_WIDTH * FRAME_HEIGHT;
inline constexpr int FRAME_PICTURE_TOP = 48;
inline constexpr int FRAME_PICTURE_LEFT = 48;
inline constexpr int FRAME_TURNED_TOP = 9;
inline constexpr int FRAME_TURNED_LEFT = 88;

void platform_frame_from_picture(uint8_t* frame, const uint8_t (*picture)[PICTURE_WIDTH],
                                 bool turned);
