// Shared set-up of the fuzz targets: a headless platform, a private working
// directory for the save files, and a machine made from an image in memory.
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
// An image of size bytes of idle code everywhere: HLT, then a short jump back
// to it, so the machine only wakes for interrupts whatever address it runs.
std::vector<uint8_t> fuzz_idle_image(size_t size);
// Removes the save files that the last run's shut-down wrote, so that each
// input starts from the same machine and a failure replays on its own.
void fuzz_forget_saves();
