// One emulated frame of 159 scanlines, the timers and the interrupt decision.
#pragma once
#include <cstdint>

#include "core/ws/interrupts.h"  // ws_int_check, ws_irq_lineAsserted for the processor

inline constexpr int WS_LINES_PER_FRAME = 159;
inline constexpr int WS_VISIBLE_LINES = 144;
inline constexpr int WS_CYCLES_PER_LINE = 256;

struct Machine;

// Runs one frame; render non-zero draws the visible lines.
void ws_executeLine(int render);
// The processor's cycle within the frame: the line's start plus the cycles
// its slice has used so far (the line's start between slices).
int ws_frameCycle(const Machine& m);
