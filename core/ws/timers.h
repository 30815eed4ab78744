// The line timer and the vertical-blank timer: 16-bit down-counters with
// their reload values (ports 0xA4-0xA7), counters (0xA8-0xAB, read-only) and
// control (0xA2).
#pragma once
#include <cstdint>

struct Machine;

// A write to a reload port (0xA4-0xA7): stores the byte and loads the whole
// reload value into that timer's counter.
void ws_timers_writeReload(Machine& m, uint8_t reloadPort, uint8_t value);
// The line timer's tick, at the start of every line.
void ws_timers_lineTick(Machine& m);
// The vertical-blank timer's tick, at the start of line 144.
void ws_timers_frameTick(Machine& m);
