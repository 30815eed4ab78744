// The instruction trace's side of the run loop.
#pragma once
#include <cstdio>

#include "core/ws/machine.h"

// True while the completed-frame count lies in the traced range.
bool nec_trace_in_range(Machine& m);
// Writes the line of the instruction at CS:IP (before it runs).
void nec_trace_instruction(Machine& m);
