// Names that come from outside (file names, zip member names, paths typed
// or listed) printed on a terminal: control characters in them would be
// obeyed by the terminal (move the cursor, set the window title, clear the
// screen), so they are shown as \xHH instead.
#pragma once
#include <string>

// The name with every C0 control, DEL, C1 control (as UTF-8) and byte that
// is not part of valid UTF-8 written as \xHH; anything else as it is.
std::string printable(const char* name);
std::string printable(const char* name, size_t length);
