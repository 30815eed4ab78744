// How a prefix runs the instruction it prefixes.
#pragma once
#include <cstdint>

#include "core/nec/memory_access.h"
#include "core/nec/opcode_table.h"
#include "core/nec/registers.h"

// A prefix calls the next opcode's handler directly, and that may be another
// prefix. Real code chains two or three; a segment filled with prefix bytes
// would recurse without end (IP wraps round the segment). Past this depth
// the byte is left where it is and fetched again as a step of its own, which
// costs the slice nothing and so counts as a zero-cost step.
inline constexpr int32_t PREFIX_CHAIN_LIMIT = 16;

// pc points at the prefixed opcode byte.
inline const uint8_t* run_prefixed(Machine& m, const uint8_t* pc) {
  if (m.cpu.prefixDepth >= PREFIX_CHAIN_LIMIT) [[unlikely]] {
    zero_cost_step(m);
    return pc;
  }
  ++m.cpu.prefixDepth;
  const uint8_t op = *pc;
  pc = nec_instruction[op](m, pc + 1);
  --m.cpu.prefixDepth;
  return pc;
}
