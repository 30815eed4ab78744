// State files: a whole state (save_state.h) written to and read from a file,
// with the lines the player sees when that fails.
#pragma once

// Writes the running machine to path atomically; false with one line on
// stderr when it cannot.
bool save_state_write(const char* path);
// Reads and checks a state file completely, then loads it: the sound queued
// for the old timeline dropped and one frame due on the next pass. A
// missing, truncated, damaged, foreign or other-version file leaves the
// machine as it was and prints one line on stderr:
// "kest: cannot load state PATH: REASON".
bool save_state_read(const char* path);
// The REASON of the last refusal, for the window's message.
const char* save_state_refusal();
// After the machine went back in time otherwise (a rewind step): the queued
// sound dropped and one frame due, as after a state file.
void state_loaded_into_machine();
