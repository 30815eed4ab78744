// The "[INFO]" report printed when a run ends.
#pragma once
#include <cstdint>

#include "core/console/console.h"

// Prints the report from the console's frames rendered (run), frames
// displayed (drawn) and drawing time (gputime) for a run of elapsedMs
// milliseconds. Where a value would divide by zero (nothing shown, no time
// passed) it prints 0.
void print_run_report(const char* image, int speed, int frameSkip, uint64_t elapsedMs,
                      const kest::Console& console);
