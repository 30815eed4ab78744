// The instruction trace: one line per executed instruction, written before
// it runs, while the completed-frame count lies in the chosen range.
#include "core/nec/trace.h"

#include "core/nec/memory_access.h"
#include "core/nec/nec.h"
#include "core/ws/frame_loop.h"

namespace {

// Bounds the prefix scan, the bytes read for display and the text buffer, so a longer instruction
// appears cut to its first six bytes.
constexpr int MAX_SHOWN_BYTES = 6;

// Bytes taken by a ModRM byte and its displacement.
int modrm_length(uint8_t modrm) {
  switch (modrm >> 6) {
    case 0:
      // With mod 0, r/m 6 means a bare 16-bit address rather than a register form, hence two extra
      // bytes: 06 gives 3, while 07 gives 1.
      return (modrm & 7) == 6 ? 3 : 1;
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

bool has_modrm(uint8_t op) {
  // Each row of eight arithmetic opcodes starts with four ModRM forms; 4 and 5 take an accumulator
  // immediate instead, and 6 and 7 stand alone.
  if (op < 0x40) return (op & 0x07) < 4;
  switch (op) {
    case 0x62: case 0x69: case 0x6B:
    case 0xC0: case 0xC1: case 0xC4: case 0xC5: case 0xC6: case 0xC7:
    case 0xD0: case 0xD1: case 0xD2: case 0xD3:
    case 0xF6: case 0xF7: case 0xFE: case 0xFF:
      return true;
    default:
      return op >= 0x80 && op <= 0x8F;
  }
}

// Immediate and displacement bytes that follow the opcode (and ModRM).
int immediate_length(uint8_t op, uint8_t modrm) {
  if (op < 0x40) {
    if ((op & 0x07) == 4) return 1;
    if ((op & 0x07) == 5) return 2;
    return 0;
  }
  // Short jumps, byte immediates, the escape opcodes' skipped byte, loops
  // and port numbers.
  if ((op >= 0x70 && op <= 0x7F) || (op >= 0xB0 && op <= 0xB7) || (op >= 0xD8 && op <= 0xE7)) {
    return 1;
  }
  if ((op >= 0xA0 && op <= 0xA3) || (op >= 0xB8 && op <= 0xBF)) return 2;
  switch (op) {
    case 0x6A: case 0x6B: case 0x80: case 0x82: case 0x83: case 0xA8:
    case 0xC0: case 0xC1: case 0xC6: case 0xCD: case 0xD4: case 0xD5: case 0xEB:
      return 1;
    case 0x68: case 0x69: case 0x81: case 0xA9: case 0xC2: case 0xC7: case 0xCA:
    case 0xE8: case 0xE9:
      return 2;
    case 0xC8: return 3;
    // A far pointer: 16-bit offset, then 16-bit segment.
    case 0x9A: case 0xEA: return 4;
    case 0xF6:
      // The reg field picks the operation, and only 0 and 1 (TEST) carry an immediate: ModRM C0
      // adds one byte, D0 (reg 2, NOT) adds none.
      return ((modrm >> 3) & 7) < 2 ? 1 : 0;
    case 0xF7:
      return ((modrm >> 3) & 7) < 2 ? 2 : 0;
    default: return 0;
  }
}

bool is_prefix(uint8_t op) {
  switch (op) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:
    case 0x64: case 0x65: case 0xF2: case 0xF3:
      return true;
    default:
      return false;
  }
}

// Length of the instruction at CS:IP, prefixes included.
int instruction_length(Machine& m, uint32_t cs, uint16_t ip) {
  // The cast wraps the offset inside the 64 KiB segment: with IP at FFFF, byte 1 is read from
  // offset 0.
  auto at = [&m, cs, ip](int i) { return read_byte(m, cs + static_cast<uint16_t>(ip + i)); };
  int n = 0;
  while (n < MAX_SHOWN_BYTES && is_prefix(at(n))) ++n;
  const uint8_t op = at(n);
  ++n;
  if (op == 0x0F) {
    const uint8_t sub = at(n);
    ++n;
    // Sub-opcodes 18 to 1F end in an immediate byte, so 0F 18 C0 counts 2 + 1 + 1 = 4.
    if (sub >= 0x10 && sub <= 0x1F) return n + modrm_length(at(n)) + (sub >= 0x18 ? 1 : 0);
    if (sub == 0x28 || sub == 0x2A) return n + modrm_length(at(n));
    if (sub == 0x31 || sub == 0x33 || sub == 0xE0 || sub == 0xF0 || sub == 0xFF) return n + 1;
    return n;
  }
  if (has_modrm(op)) {
    const uint8_t modrm = at(n);
    // 81 06 has a 16-bit address and a 16-bit immediate: 1 + 3 + 2 = 6.
    return n + modrm_length(modrm) + immediate_length(op, modrm);
  }
  // The zero ModRM is never examined, since F6 and F7, which depend on it, return above.
  return n + immediate_length(op, 0);
}

}  // namespace

void nec_trace_to(Machine& m, std::FILE* out, int firstFrame, int lastFrame) {
  m.cpu.traceFile = out;
  m.cpu.traceFirst = firstFrame;
  m.cpu.traceLast = lastFrame;
}

bool nec_trace_in_range(Machine& m) {
  // Both ends are inclusive, and a first frame above the last matches nothing.
  return m.framesRendered >= m.cpu.traceFirst && m.framesRendered <= m.cpu.traceLast;
}

void nec_trace_instruction(Machine& m) {
  const uint32_t cs = seg_base(m, CS);
  int length = instruction_length(m, cs, m.cpu.I.ip);
  if (length > MAX_SHOWN_BYTES) length = MAX_SHOWN_BYTES;
  // Three characters a byte plus the terminator, 19 in all.
  char bytes[MAX_SHOWN_BYTES * 3 + 1];
  int used = 0;
  // Runs over all six slots, padding unused ones with blanks so that the register columns line up.
  for (int i = 0; i < MAX_SHOWN_BYTES; ++i) {
    if (i < length) {
      used += std::snprintf(bytes + used, sizeof bytes - used, "%02X ",
                            read_byte(m, cs + static_cast<uint16_t>(m.cpu.I.ip + i)));
    } else {
      used += std::snprintf(bytes + used, sizeof bytes - used, "   ");
    }
  }
  const uint16_t f = pack_flags(m);
  constexpr char LETTERS[] = "ODITSZAPC";
  // Must stay in the same order as LETTERS; ZF and CF alone print as -----Z--C.
  constexpr uint16_t BITS[] = {FLAG_OF, FLAG_DF, FLAG_IF, FLAG_TF, FLAG_SF,
                               FLAG_ZF, FLAG_AF, FLAG_PF, FLAG_CF};
  char letters[10];
  for (int i = 0; i < 9; ++i) letters[i] = (f & BITS[i]) ? LETTERS[i] : '-';
  letters[9] = '\0';
  // traceFile must be an open stream here, as it is used without a check.
  std::fprintf(m.cpu.traceFile,
               "%04X:%04X  %s AX=%04X BX=%04X CX=%04X DX=%04X SP=%04X BP=%04X SI=%04X "
               "DI=%04X DS=%04X ES=%04X SS=%04X FL=%04X %s\n",
               m.cpu.I.sregs[CS], m.cpu.I.ip, bytes, m.cpu.I.regs[AX], m.cpu.I.regs[BX],
               m.cpu.I.regs[CX], m.cpu.I.regs[DX], m.cpu.I.regs[SP], m.cpu.I.regs[BP],
               m.cpu.I.regs[SI], m.cpu.I.regs[DI], m.cpu.I.sregs[DS], m.cpu.I.sregs[ES],
               m.cpu.I.sregs[SS], f, letters);
}
