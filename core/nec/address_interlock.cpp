// Which register the instruction before wrote, for the address interlock:
// the instructions that load or compute a 16-bit register (and MOV or
// INC/DEC of a byte register), after any prefixes.
#include "core/nec/address_interlock.h"

#include "core/nec/memory_access.h"
#include "core/nec/registers.h"

namespace {

constexpr int MAX_PREFIXES = 4;

inline bool is_prefix(uint8_t op) {
  return op == 0x26 || op == 0x2E || op == 0x36 || op == 0x3E || op == 0xF0 || op == 0xF2 ||
         op == 0xF3;
}

// The byte registers' word: AL, CL, DL, BL, AH, CH, DH, BH.
inline int word_of_byte_register(int field) { return field & 3; }

// The 16-bit register the ModRM byte's r/m field names in mode 3, else -1.
inline int rm_register(uint8_t modrm) { return modrm >= 0xC0 ? (modrm & 7) : -1; }
inline int reg_field(uint8_t modrm) { return (modrm >> 3) & 7; }

template <class Byte>
bool wrote_bytes(int reg, Byte&& byte) {
  uint32_t i = 0;
  while (is_prefix(byte(i)) && i < MAX_PREFIXES) ++i;
  const uint8_t op = byte(i);
  const uint8_t modrm = byte(i + 1);
  if (op >= 0x40 && op <= 0x5F && (op < 0x50 || op >= 0x58)) return (op & 7) == reg;  // INC DEC POP
  if (op >= 0xB8 && op <= 0xBF) return (op & 7) == reg;                            // MOV r16, imm
  if (op >= 0xB0 && op <= 0xB7) return word_of_byte_register(op & 7) == reg;       // MOV r8, imm
  if (op >= 0x91 && op <= 0x97) return reg == AX || (op & 7) == reg;               // XCHG AX, r16
  switch (op) {
    case 0xA4: case 0xA5: case 0xA6: case 0xA7: return reg == SI || reg == DI;     // MOVS CMPS
    case 0xAA: case 0xAB: case 0xAE: case 0xAF: return reg == DI;                  // STOS SCAS
    case 0xAC: case 0xAD: return reg == SI;                                        // LODS
    case 0x8B: case 0x8D: case 0x03: case 0x0B: case 0x13: case 0x1B: case 0x23: case 0x2B:
    case 0x33:
      return reg_field(modrm) == reg;  // MOV, LEA and ALU into a 16-bit register
    case 0x01: case 0x09: case 0x11: case 0x19: case 0x21: case 0x29: case 0x31: case 0x89:
    case 0x8F:
      return rm_register(modrm) == reg;
    case 0x81: case 0x83:
      return reg_field(modrm) != 7 && rm_register(modrm) == reg;  // CMP writes nothing
    case 0x87:
      return rm_register(modrm) == reg || reg_field(modrm) == reg;
    case 0xFE:
      return modrm >= 0xC0 && reg_field(modrm) < 2 && word_of_byte_register(modrm & 7) == reg;
    case 0xFF:
      return reg_field(modrm) < 2 && rm_register(modrm) == reg;
    case 0xC1: case 0xD1: case 0xD3:
      return reg_field(modrm) != 6 && rm_register(modrm) == reg;
    case 0xF7:
      return (reg_field(modrm) == 2 || reg_field(modrm) == 3) && rm_register(modrm) == reg;
    default:
      return false;
  }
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

bool previous_instruction_wrote(Machine& m, int reg) {
  if (m.cpu.decode.previous == NO_INSTRUCTION) return false;
  return wrote(m, m.cpu.decode.previous, reg);
}
