// The interrupt shadow: an instruction that sets IF (STI, POPF or IRET
// taking it from 0 to 1) or loads SS (POP SS, MOV SS) lets exactly one more
// instruction run before an interrupt is recognised; prefixes belong to
// their instruction. (STI; NOP takes a pending request after the NOP; a
// handler that IRETs without acknowledging its cause is entered again after
// the instruction that follows the IRET.)
#pragma once
#include <cstdint>

#include "core/nec/memory_access.h"
#include "core/nec/registers.h"
#include "core/ws/scanline.h"

// The run loop's fast path does not look for the shadow's end: it hands the
// rest of the slice to the careful one.
inline void open_interrupt_shadow(Machine& m) {
  m.cpu.interruptShadow = 1;
  nec_leave_fast_loop(m);
}

// After an instruction that loaded IF: the shadow when IF went from 0 to 1,
// else a pending interrupt at once (with IF still set).
inline const uint8_t* after_interrupt_flag_load(Machine& m, const uint8_t* pc, uint8_t ifBefore) {
  if (!ifBefore && m.cpu.I.IF) {
    open_interrupt_shadow(m);
    return pc;
  }
  return call_out(m, pc, [&] { ws_int_check(m); });
}
