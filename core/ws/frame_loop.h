// The frame's length in time (the machine counts the frames run:
// Machine::framesRendered, framesDisplayed).
#pragma once
#include <cstdint>

#include "core/ws/scanline.h"

// A frame is 159 lines of 256 cycles of the 3.072 MHz clock, 40704 cycles:
// 3072000 / 40704 = 75.47 frames a second (exactly 4000 every 53 seconds).
inline constexpr uint64_t WS_CLOCK_HZ = 3072000;
inline constexpr uint64_t WS_CYCLES_PER_FRAME = uint64_t(WS_LINES_PER_FRAME) * WS_CYCLES_PER_LINE;
inline constexpr double WS_FRAME_RATE = double(WS_CLOCK_HZ) / double(WS_CYCLES_PER_FRAME);
