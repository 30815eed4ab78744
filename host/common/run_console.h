// The console of this run: kest drives one, which the frame loop runs and
// the rest of the host layer reads through the frame interface (its save
// memory for the save files, its states for the state files and rewind, its
// picture for the window and screenshots, its orientation for the view).
#pragma once
#include "core/console/console.h"

kest::Console& run_console();

// The run console's machine, for the tests and tools that look inside it.
inline Machine& run_machine() { return run_console().machine(); }
