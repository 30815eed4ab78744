// One emulated frame of 159 scanlines, the timers and the interrupt decision.
#pragma once
#include <cstdint>

#include "core/ws/interrupts.h"  // ws_int_check, ws_irq_lineAsserted for the processor

inline constexpr int WS_LINES_PER_FRAME = 159;
inline constexpr int WS_VISIBLE_LINES = 144;
inline constexpr int WS_CYCLES_PER_LINE = 256;

// Runs one frame of the machine: its 159 lines, drawing the visible ones
// when render is set, and the frame's sound.
void ws_runFrame(Machine& m, bool render);
// The processor's cycle within the frame: the line's start plus the cycles
// its slice has used so far (the line's start between slices).
int ws_frameCycle(const Machine& m);

