// The NEC V30MZ processor: the entry points through which the machine drives it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/ws/machine.h"

// nec_set_reg / nec_get_reg ids
enum NecRegId : int {
  NEC_IP = 1, NEC_AX, NEC_CX, NEC_DX, NEC_BX, NEC_SP, NEC_BP, NEC_SI, NEC_DI,
  NEC_FLAGS, NEC_ES, NEC_CS, NEC_SS, NEC_DS, NEC_VECTOR
};

void nec_reset(Machine& m);
// Runs instructions until the budget is spent; returns the cycles used. An
// instruction that ends past the budget makes the next call that much
// shorter (no cycle is lost or invented between slices), as do the cycles of
// an interrupt taken between slices.
int nec_execute(Machine& m, int cycles);
// Forgets any overrun of the last slice and takes the prefetch queue as
// full: the next instruction then costs exactly its own cycles. For tools
// and tests that time single instructions.
void nec_drop_cycle_carry(Machine& m);
// The cycles the last slice left over: below 0 by its overrun.
inline int nec_cycles_left(const Machine& m) { return m.cpu.ICount; }
// The processor waits this many cycles while something else holds the bus
// (the general DMA); they are taken from the slice running, or the next.
inline void nec_stall(Machine& m, int cycles) { m.cpu.ICount -= cycles; }
// True while a repeated string instruction that the end of a slice cut short
// waits to go on in the next one.
bool nec_repeat_pending(Machine& m);
// Maskable interrupt through the vector at vector_address; 0 when IF is clear.
int nec_int(Machine& m, int vector_address);
void nec_set_reg(Machine& m, int id, int value);
int nec_get_reg(Machine& m, int id);
// The machine calls this whenever it changes an entry of the bank table
// while the processor may be running, so that code is fetched from the new bank.
void nec_codeBanksChanged(Machine& m);

// Instruction trace for people debugging cartridge code: one line per executed
// instruction (CS:IP, the instruction's bytes, the registers and the flags)
// while the number of completed frames (the machine's framesRendered) lies
// in first..last, written to out (the caller owns the stream); a null out
// turns it off.
void nec_trace_to(Machine& m, std::FILE* out, int firstFrame, int lastFrame);
