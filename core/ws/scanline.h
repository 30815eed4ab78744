// One emulated frame of 159 scanlines, the timers and the interrupt decision.
#pragma once
#include <cstdint>

#include "core/ws/interrupts.h"  // ws_int_check, ws_irq_lineAsserted for the processor

inline constexpr int WS_LINES_PER_FRAME = 159;
inline constexpr int WS_VISIBLE_LINES = 144;
inline constexpr int WS_CYCLES_PER_LINE = 256;

extern int ws_scanline;  // the line being run, 0..158
// True while the processor runs a line's slice: the slice ends at the line's
// end, and the causes, counters and timers of the next line's start come
// between it and the next slice.
extern bool ws_lineRunning;

// Runs one frame; render non-zero draws the visible lines.
void ws_executeLine(int render);
// The processor's cycle within the frame: the line's start plus the cycles
// its slice has used so far (the line's start between slices).
int ws_frameCycle();
