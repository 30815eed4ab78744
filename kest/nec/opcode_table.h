// The 256-entry opcode dispatch table.
#pragma once

using NecHandler = void (*)();
extern const NecHandler nec_instruction[256];
