// The file the instruction trace (--trace) writes to.
#pragma once
#include <cstdio>

// Opens (truncates) the file, before anything else of the run is set up.
// Returns false with a line on stderr when the file cannot be opened.
bool trace_file_open(const char* path);
// The open file (null when none), for the console's trace to write to.
std::FILE* trace_file();
// Closes the file (the console no longer writing to it); a line on stderr
// (and a failed exit) when not everything reached the disk.
void trace_file_close();
