// The "[INFO]" report printed when a run ends.
#pragma once
#include <cstdint>

// Prints the report from frames_rendered, frames_displayed and gputime for a
// run of elapsedMs milliseconds. Where a value would divide by zero (nothing
// shown, no time passed) it prints 0.
void print_run_report(const char* image, int speed, int frameSkip, uint64_t elapsedMs);
