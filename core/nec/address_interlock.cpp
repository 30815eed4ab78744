// Which register the instruction before wrote, for the address interlock:
// the instructions that load or compute a 16-bit register (and MOV or
// INC/DEC of a byte register), after any prefixes. The answer comes from two
// constexpr tables, one entry per opcode and, where the ModRM byte names the
// register, one per ModRM byte, so that the check is two loads whatever the
// instruction.
#include "core/nec/address_interlock.h"

#include <array>

#include "core/nec/memory_access.h"
#include "core/nec/registers.h"

namespace {

constexpr int MAX_PREFIXES = 4;

// Bit r set: 16-bit register r (AX CX DX BX SP BP SI DI), or a byte of it,
// is written.
using RegisterSet = uint8_t;
constexpr RegisterSet only(int reg) { return static_cast<RegisterSet>(1u << reg); }
constexpr RegisterSet both(int a, int b) { return only(a) | only(b); }

constexpr bool is_prefix(uint8_t op) {
  return op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 || op == 0xF2 ||
         op == 0xF3;
}

// The byte registers' word: AL, CL, DL, BL, AH, CH, DH, BH.
constexpr int word_of_byte_register(int field) { return field & 3; }
constexpr int reg_field(uint8_t modrm) { return (modrm >> 3) & 7; }
constexpr bool register_operand(uint8_t modrm) { return modrm >= 0xC0; }
// The 16-bit register the r/m field names in mode 3, else none.
constexpr RegisterSet rm_register(uint8_t modrm) {
  return register_operand(modrm) ? only(modrm & 7) : RegisterSet{0};
}

// How an instruction's ModRM byte says what it writes.
enum ModrmRule : uint8_t {
  NO_MODRM,        // nothing, or what the opcode alone says
  REG_FIELD,       // MOV, LEA and ALU into a 16-bit register
  RM_FIELD,        // ALU, MOV and POP into a 16-bit r/m
  GROUP1_RM,       // 81, 83: all but CMP write the r/m
  BOTH_FIELDS,     // XCHG r16, r/m16
  INC_DEC_BYTE_RM, // FE: INC and DEC of a byte register
  INC_DEC_WORD_RM, // FF: INC and DEC of a word register
  SHIFT_RM,        // C1 D1 D3: all but the undefined /6
  NOT_NEG_RM,      // F7 /2 /3
  PREFIX,          // a prefix: the instruction goes on after it
  MODRM_RULES
};

constexpr RegisterSet written_by_modrm(ModrmRule rule, uint8_t modrm) {
  switch (rule) {
    case REG_FIELD: return only(reg_field(modrm));
    case RM_FIELD: return rm_register(modrm);
    case GROUP1_RM: return reg_field(modrm) != 7 ? rm_register(modrm) : RegisterSet{0};
    case BOTH_FIELDS: return rm_register(modrm) | only(reg_field(modrm));
    case INC_DEC_BYTE_RM:
      if (!register_operand(modrm) || reg_field(modrm) >= 2) return 0;
      return only(word_of_byte_register(modrm & 7));
    case INC_DEC_WORD_RM: return reg_field(modrm) < 2 ? rm_register(modrm) : RegisterSet{0};
    case SHIFT_RM: return reg_field(modrm) != 6 ? rm_register(modrm) : RegisterSet{0};
    case NOT_NEG_RM:
      return reg_field(modrm) == 2 || reg_field(modrm) == 3 ? rm_register(modrm) : RegisterSet{0};
    default: return 0;
  }
}

inline constexpr auto MODRM_WRITES = [] {
  std::array<std::array<RegisterSet, 256>, MODRM_RULES> t{};
  for (int rule = 0; rule < MODRM_RULES; ++rule)
    for (int modrm = 0; modrm < 256; ++modrm)
      t[rule][modrm] = written_by_modrm(static_cast<ModrmRule>(rule), static_cast<uint8_t>(modrm));
  return t;
}();

// What the opcode alone writes, and how its ModRM byte adds to that.
struct OpcodeWrites {
  RegisterSet fixed;
  ModrmRule rule;
};

constexpr OpcodeWrites written_by_opcode(uint8_t op) {
  const int low = op & 7;
  if (is_prefix(op)) return {0, PREFIX};
  const bool inc_dec_pop = (op >= 0x40 && op <= 0x4F) || (op >= 0x58 && op <= 0x5F);
  if (inc_dec_pop) return {only(low), NO_MODRM};                                  // INC DEC POP
  if (op >= 0xB8 && op <= 0xBF) return {only(low), NO_MODRM};                    // MOV r16, imm
  if (op >= 0xB0 && op <= 0xB7) return {only(word_of_byte_register(low)), NO_MODRM};  // MOV r8, imm
  if (op >= 0x91 && op <= 0x97) return {both(AX, low), NO_MODRM};                 // XCHG AX, r16
  switch (op) {
    case 0xA4: case 0xA5: case 0xA6: case 0xA7: return {both(SI, DI), NO_MODRM};  // MOVS CMPS
    case 0xAA: case 0xAB: case 0xAE: case 0xAF: return {only(DI), NO_MODRM};      // STOS SCAS
    case 0xAC: case 0xAD: return {only(SI), NO_MODRM};                            // LODS
    case 0x8B: case 0x8D: case 0x03: case 0x0B: case 0x13: case 0x1B: case 0x23: case 0x2B:
    case 0x33:
      return {0, REG_FIELD};
    case 0x01: case 0x09: case 0x11: case 0x19: case 0x21: case 0x29: case 0x31: case 0x89:
    case 0x8F:
      return {0, RM_FIELD};
    case 0x81: case 0x83: return {0, GROUP1_RM};
    case 0x87: return {0, BOTH_FIELDS};
    case 0xFE: return {0, INC_DEC_BYTE_RM};
    case 0xFF: return {0, INC_DEC_WORD_RM};
    case 0xC1: case 0xD1: case 0xD3: return {0, SHIFT_RM};
    case 0xF7: return {0, NOT_NEG_RM};
    default: return {0, NO_MODRM};
  }
}

inline constexpr auto OPCODE_FIXED_WRITES = [] {
  std::array<RegisterSet, 256> t{};
  for (int op = 0; op < 256; ++op) t[op] = written_by_opcode(static_cast<uint8_t>(op)).fixed;
  return t;
}();
inline constexpr auto OPCODE_MODRM_RULE = [] {
  std::array<ModrmRule, 256> t{};
  for (int op = 0; op < 256; ++op) t[op] = written_by_opcode(static_cast<uint8_t>(op)).rule;
  return t;
}();

// Every register any ModRM byte could add to what the opcode writes.
constexpr RegisterSet may_write(uint8_t op) {
  if (OPCODE_MODRM_RULE[op] == PREFIX) return 0xFF;
  RegisterSet any = OPCODE_FIXED_WRITES[op];
  for (int modrm = 0; modrm < 256; ++modrm) any |= MODRM_WRITES[OPCODE_MODRM_RULE[op]][modrm];
  return any;
}

template <class Byte>
bool wrote_bytes(int reg, Byte&& byte) {
  uint32_t i = 0;
  while (OPCODE_MODRM_RULE[byte(i)] == PREFIX && i < MAX_PREFIXES) ++i;
  const uint8_t op = byte(i);
  const RegisterSet written =
      OPCODE_FIXED_WRITES[op] | MODRM_WRITES[OPCODE_MODRM_RULE[op]][byte(i + 1)];
  return (written >> reg) & 1;
}

bool wrote(Machine& m, uint32_t at, int reg) {
  // Inside the code window the bytes are read straight from it: it holds
  // what the bank table shows there.
  if (m.cpu.codeWindow && at < m.cpu.windowFastEnd) {
    const uint8_t* code = m.cpu.codeWindow + at;
    return wrote_bytes(reg, [code](uint32_t i) { return code[i]; });
  }
  const uint32_t base = seg_base(m, CS);
  return wrote_bytes(
      reg, [&](uint32_t i) { return read_byte(m, base + static_cast<uint16_t>(at + i)); });
}

}  // namespace

static_assert(MODRM_RULES == WRITE_RULES && PREFIX == PREFIX_WRITE_RULE);
constinit const std::array<uint8_t, 256> OPCODE_WRITE_RULE = [] {
  std::array<uint8_t, 256> t{};
  for (int op = 0; op < 256; ++op) t[op] = OPCODE_MODRM_RULE[op];
  return t;
}();
// The opcodes without a ModRM rule write what they may write: only those
// have fixed writes.
constinit const std::array<std::array<uint8_t, 256>, WRITE_RULES> WRITES_BY_RULE = [] {
  std::array<std::array<uint8_t, 256>, WRITE_RULES> t = MODRM_WRITES;
  t[NO_MODRM].fill(0xFF);
  return t;
}();
static_assert([] {
  for (int op = 0; op < 256; ++op)
    if (OPCODE_FIXED_WRITES[op] != 0 && OPCODE_MODRM_RULE[op] != NO_MODRM) return false;
  return true;
}());

constinit const std::array<uint8_t, 256> OPCODE_MAY_WRITE = [] {
  std::array<uint8_t, 256> t{};
  for (int op = 0; op < 256; ++op) t[op] = may_write(static_cast<uint8_t>(op));
  return t;
}();

bool previous_instruction_wrote_decoded(Machine& m, int reg) {
  const uint32_t previous = previous_instruction_ip(m);
  if (previous == NO_INSTRUCTION) return false;
  return wrote(m, previous, reg);
}
