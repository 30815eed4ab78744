// What the display tests and the renderer's benchmark both do to the
// display: place the two screens, and draw a whole frame.
#pragma once
#include <cstdint>

#include "core/gpu/gpu.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"

// Each screen's scroll, and screen 2's window (its corners, inclusive).
struct ScreenPlacement {
  uint8_t scr1X, scr1Y;
  uint8_t scr2X, scr2Y;
  uint8_t windowLeft, windowTop, windowRight, windowBottom;
};

inline void place_screens(Machine& m, const ScreenPlacement& p) {
  cpu_writeport(m, port::SCR1_X, p.scr1X);
  cpu_writeport(m, port::SCR1_Y, p.scr1Y);
  cpu_writeport(m, port::SCR2_X, p.scr2X);
  cpu_writeport(m, port::SCR2_Y, p.scr2Y);
  cpu_writeport(m, port::SCR2_WIN_X0, p.windowLeft);
  cpu_writeport(m, port::SCR2_WIN_Y0, p.windowTop);
  cpu_writeport(m, port::SCR2_WIN_X1, p.windowRight);
  cpu_writeport(m, port::SCR2_WIN_Y1, p.windowBottom);
}

// The visible lines into the machine's picture, and the start of the line
// after them, which completes the frame's colours.
inline void draw_visible_frame(Machine& m) {
  for (int line = 0; line <= WS_VISIBLE_LINES; ++line) {
    m.scanline = line;
    drawLine(m, 1);
  }
}
