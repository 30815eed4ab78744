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

// What the instruction before wrote, for the check: registers as bit sets
// (bit r: 16-bit register r, or a byte of it). For each opcode, the
// registers it may write whatever its ModRM byte (every bit for a prefix),
// and the rule that picks, by its ModRM byte, a row of WRITES_BY_RULE; the
// rows say what the instruction writes, all registers for the opcodes whose
// writes the opcode alone fixes (so what they may write, they write).
inline constexpr uint8_t WRITE_RULES = 10;
inline constexpr uint8_t PREFIX_WRITE_RULE = WRITE_RULES - 1;
extern const std::array<uint8_t, 256> OPCODE_MAY_WRITE;
extern const std::array<uint8_t, 256> OPCODE_WRITE_RULE;
extern const std::array<std::array<uint8_t, 256>, WRITE_RULES> WRITES_BY_RULE;

// The answer from the whole instruction: its prefixes, opcode and ModRM byte.
bool previous_instruction_wrote_decoded(Machine& m, int reg);

// Whether the instruction before this one wrote 16-bit register reg (or a
// byte of it), as far as the code window shows it without going through
// prefixes. Most instructions before a memory operand cannot write its
// address register at all, which their opcode alone shows; after a transfer
// of control there is none (NO_INSTRUCTION), as at the top of every loop.
// windowFastEnd is 0 while there is no window and below NO_INSTRUCTION
// always; an instruction below it has its ModRM byte in the window too.
enum class PreviousWrite { No, Yes, Undecided };
inline PreviousWrite previous_write_of(const Machine& m, int reg) {
  const uint32_t ip = previous_instruction_ip(m);
  if (ip >= m.cpu.windowFastEnd) [[unlikely]]
    return ip == NO_INSTRUCTION ? PreviousWrite::No : PreviousWrite::Undecided;
  const uint8_t* code = m.cpu.codeWindow + ip;
  if (((OPCODE_MAY_WRITE[code[0]] >> reg) & 1) == 0) [[likely]] return PreviousWrite::No;
  const uint8_t rule = OPCODE_WRITE_RULE[code[0]];
  if (rule == PREFIX_WRITE_RULE) return PreviousWrite::Undecided;
  return ((WRITES_BY_RULE[rule][code[1]] >> reg) & 1) != 0 ? PreviousWrite::Yes : PreviousWrite::No;
}
// True when the instruction before this one wrote 16-bit register reg (or a
// byte of it).
inline bool previous_instruction_wrote(Machine& m, int reg) {
  const PreviousWrite w = previous_write_of(m, reg);
  if (w == PreviousWrite::Undecided) [[unlikely]] return previous_instruction_wrote_decoded(m, reg);
  return w == PreviousWrite::Yes;
}

// The ModRM forms with one address register (r/m 4-7; mode 0 r/m 6 is a
// plain displacement), and that register.
inline constexpr bool one_register_ea(uint8_t modrm) {
  return (modrm & 7) >= 4 && !(modrm < 0x40 && (modrm & 7) == 6);
}
inline constexpr int ONE_REGISTER_EA_BASE[4] = {6 /* SI */, 7 /* DI */, 5 /* BP */, 3 /* BX */};
