// The 256-entry opcode dispatch table.
#pragma once
#include <cstdint>

#include "core/ws/machine.h"

// A handler runs one instruction whose opcode byte has been read: pc points
// at the byte after it, and the handler returns the pointer to the next
// instruction (see memory_access.h for how pc relates to CS:IP).
using NecHandler = const uint8_t* (*)(Machine& m, const uint8_t* pc);
extern const NecHandler nec_instruction[256];
