// The instruction trace's side of the run loop.
#pragma once
#include <cstdio>

// Open trace file, or null when tracing is off: the run loop's only test.
extern std::FILE* nec_traceFile;
// True while the completed-frame count lies in the traced range.
bool nec_trace_in_range();
// Writes the line of the instruction at CS:IP (before it runs).
void nec_trace_instruction();
