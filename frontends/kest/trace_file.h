// The file the instruction trace (--trace) writes to.
#pragma once

#include "core/ws/machine.h"

// Opens (truncates) the file and points the machine's trace at it for the
// completed frames firstFrame..lastFrame. Returns false with a line on
// stderr when the file cannot be opened.
bool trace_file_open(Machine& machine, const char* path, int firstFrame, int lastFrame);
// Stops the trace and closes its file; a line on stderr (and a failed exit)
// when not everything reached the disk.
void trace_file_close(Machine& machine);
