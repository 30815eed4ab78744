// Shared set-up of the fuzz targets that test the host layer around a
// machine: a headless platform, a private working directory for the save
// files, and the run's console powered on from an image in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Once per process: headless platform, working directory under /tmp.
void fuzz_setup();
// Builds an image of at least one bank from the data (the data fills the end
// of the image, where the reset vector and footer live) and creates and
// resets the machine on it; the image stays valid until fuzz_stop_machine.
bool fuzz_start_machine(const std::vector<uint8_t>& image);
void fuzz_stop_machine();
// Removes the save files that the last run's shut-down wrote, so that each
// input starts from the same machine and a failure replays on its own.
void fuzz_forget_saves();
