// Opening a file that the run reads (an image, a state, an input file, a
// save): only regular files are read. Opening a FIFO for reading waits for a
// writer, and a device may never end, so the file is opened without waiting
// and anything but a regular file is refused.
#pragma once
#include <cstdio>

// A descriptor open for reading (blocking reads, close-on-exec), or -1 with
// *reason (may be null) set: the system's reason, or "not a regular file".
int open_regular_file(const char* path, const char** reason);
// The same as a stdio stream in binary mode.
std::FILE* fopen_regular(const char* path, const char** reason);
