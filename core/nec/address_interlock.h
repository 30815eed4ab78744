// The address interlock: a memory operand addressed through one base or
// index register ([SI], [DI], [BX], [BP] with or without a displacement)
// takes a cycle more when the instruction just before wrote that register
// (ADD SI,2 then MOV AL,[SI]: the MOV takes 2). Two-register addresses and
// LEA show no such wait.
//
// The run loop notes where each instruction starts; the check decodes the
// instruction before, which only happens for such operands.
#pragma once
#include <array>
#include <cstdint>

#include "core/nec/fetch.h"
#include "core/ws/machine.h"

// The run loop, before the instruction at pc. The starts are noted with
// codeBase's low half in them (processor.h).
inline void note_instruction_start(Machine& m, const uint8_t* pc) {
  m.cpu.decode.previous = m.cpu.decode.current;
  m.cpu.decode.current = code_address(pc);
}
// After a transfer of control the instruction before the target is the
// transfer, which writes no address register.
inline void forget_previous_instruction(Machine& m) {
  m.cpu.decode.current = NO_INSTRUCTION + code_base_low(m);
}
// The IP of the instruction running now, and of the one before it (or
// NO_INSTRUCTION).
inline uint32_t current_instruction_ip(const Machine& m) {
  return m.cpu.decode.current - code_base_low(m);
}
inline uint32_t previous_instruction_ip(const Machine& m) {
  return m.cpu.decode.previous - code_base_low(m);
}

// For each opcode, the 16-bit registers (bit r: register r, or a byte of
// it) that the instruction may write whatever its ModRM byte; every bit for
// a prefix, which leaves the answer to the instruction after it.
extern const std::array<uint8_t, 256> OPCODE_MAY_WRITE;

// The answer from the whole instruction: its prefixes, opcode and ModRM byte.
bool previous_instruction_wrote_decoded(Machine& m, int reg);

// False when the instruction before this one cannot have written 16-bit
// register reg (or a byte of it). Most instructions before a memory operand
// cannot write its address register at all, which their opcode alone shows
// in the code window. windowFastEnd is 0 while there is no window, and
// below NO_INSTRUCTION always.
inline bool previous_instruction_may_have_written(const Machine& m, int reg) {
  const uint32_t ip = previous_instruction_ip(m);
  if (ip < m.cpu.windowFastEnd) [[likely]]
    return ((OPCODE_MAY_WRITE[m.cpu.codeWindow[ip]] >> reg) & 1) != 0;
  return true;
}
// True when the instruction before this one wrote 16-bit register reg (or a
// byte of it).
inline bool previous_instruction_wrote(Machine& m, int reg) {
  return previous_instruction_may_have_written(m, reg) &&
         previous_instruction_wrote_decoded(m, reg);
}

// The ModRM forms with one address register (r/m 4-7; mode 0 r/m 6 is a
// plain displacement), and that register.
inline constexpr bool one_register_ea(uint8_t modrm) {
  return (modrm & 7) >= 4 && !(modrm < 0x40 && (modrm & 7) == 6);
}
inline constexpr int ONE_REGISTER_EA_BASE[4] = {6 /* SI */, 7 /* DI */, 5 /* BP */, 3 /* BX */};
