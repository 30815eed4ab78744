// The processor's state, one per machine: what the register block and the
// run loop keep between instructions.
#pragma once

struct NecProcessor {};
