// The processor's register block, its lazily held flags and the core's
// global run state. Flags are only ever assembled into, or loaded from, a
// flags word through pack_flags and unpack_flags.
#pragma once
#include <bit>
#include <cstdint>

// The byte view of the general registers relies on the host storing the low
// byte of a 16-bit value first, as the emulated processor does.
static_assert(std::endian::native == std::endian::little,
              "the register block's byte view needs a little-endian host");

// Index of each 16-bit register in the order of the instruction set's 3-bit
// register field.
enum WordReg : int { AX, CX, DX, BX, SP, BP, SI, DI };
// Byte indices into the general registers seen as sixteen little-endian bytes.
enum ByteReg : int { AL = 0, AH = 1, CL = 2, CH = 3, DL = 4, DH = 5, BL = 6, BH = 7 };
// Segment registers in the order of the 2-bit segment field.
enum SegReg : int { ES, CS, SS, DS };

struct NecRegisters {
  char tag[4];
  uint16_t regs[8];   // AX CX DX BX SP BP SI DI
  uint16_t sregs[4];  // ES CS SS DS
  uint16_t ip;
  int32_t sign_value;       // SF: negative
  uint32_t aux_value;       // AF: non-zero
  uint32_t overflow_value;  // OF: non-zero
  uint32_t zero_value;      // ZF: zero
  uint32_t parity_value;    // PF: parity_table of the low byte
  uint32_t carry_value;     // CF: always exactly 0 or 1
  uint8_t TF, IF, DF, MF;
  uint32_t further[4];  // the first is written by nec_set_reg id 15; no instruction uses them
  // The multiplier's own overflow bit: the last MUL/IMUL's CF/OF, which an
  // 8-bit DIV and the divide errors of 8-bit DIV/IDIV and AAM hand back as
  // CF and OF, whatever instructions ran in between.
  uint8_t mul_overflow;
  // HLT: no instruction runs until an interrupt is requested.
  uint8_t halted;
  uint8_t reserved[2];
};

extern NecRegisters I;
// Cycles left in the current slice; below 0 when the last instruction ran
// past its end, and the next slice starts that much shorter.
extern int32_t nec_ICount;
// Set while a repeated string instruction that a slice end cut short waits
// to go on: its start-up cost is then not charged again.
extern uint8_t nec_repeatResumes;
// Set by an instruction that opens the interrupt shadow (interrupt_shadow.h):
// the run loop offers a pending interrupt after the next instruction, and
// nec_int refuses the machine's offers meanwhile.
extern uint8_t nec_interruptShadow;
extern int32_t no_interrupt;  // once set, the idle-loop shortcuts stay off until reset

// The run loop has a fast form that checks nothing between instructions and
// a careful one that single-steps (TF) and traces. An instruction that sets
// TF parks the rest of the slice's cycles here and ends the fast loop, which
// then goes on in the careful one.
extern int32_t nec_parkedCycles;
inline void nec_leave_fast_loop() {
  if (nec_ICount > 0) {
    nec_parkedCycles += nec_ICount;
    nec_ICount = 0;
  }
}
extern uint8_t parity_table[256];

// LOCK costs nothing, and neither does a prefix byte past the chain limit, so
// a segment filled with them would let a program spin inside one slice
// forever. Past this many such steps in one slice (a whole segment's worth),
// the slice ends.
inline constexpr int32_t ZERO_COST_STEP_LIMIT = 0x10000;
extern int32_t nec_zeroCostSteps;
inline void zero_cost_step() {
  if (++nec_zeroCostSteps > ZERO_COST_STEP_LIMIT) nec_ICount = 0;
}

// General registers as bytes: index 0 AL, 1 AH, 2 CL, ... (ByteReg).
inline uint8_t& breg(int index) { return reinterpret_cast<uint8_t*>(I.regs)[index]; }

inline uint32_t flag_cf() { return I.carry_value; }
inline bool flag_pf() { return parity_table[I.parity_value & 0xFF] != 0; }
inline bool flag_af() { return I.aux_value != 0; }
inline bool flag_zf() { return I.zero_value == 0; }
inline bool flag_sf() { return I.sign_value < 0; }
inline bool flag_of() { return I.overflow_value != 0; }

// Flag word bits.
inline constexpr uint16_t FLAG_CF = 0x0001;
inline constexpr uint16_t FLAG_PF = 0x0004;
inline constexpr uint16_t FLAG_AF = 0x0010;
inline constexpr uint16_t FLAG_ZF = 0x0040;
inline constexpr uint16_t FLAG_SF = 0x0080;
inline constexpr uint16_t FLAG_TF = 0x0100;
inline constexpr uint16_t FLAG_IF = 0x0200;
inline constexpr uint16_t FLAG_DF = 0x0400;
inline constexpr uint16_t FLAG_OF = 0x0800;
inline constexpr uint16_t FLAG_MF = 0x8000;
// Bits the V30MZ always reads as 1, whatever POPF, IRET or SAHF loaded:
// bit 1 and bits 12-14, and bit 15 (MD, the V20/V30 8080-mode flag, which
// has no function here and has read 1 in every hardware observation). Bits
// 3 and 5 always read 0.
inline constexpr uint16_t FLAGS_ALWAYS_SET = 0xF002;

inline uint16_t pack_flags() {
  return static_cast<uint16_t>(I.carry_value | (flag_pf() ? FLAG_PF : 0) |
                               (flag_af() ? FLAG_AF : 0) | (flag_zf() ? FLAG_ZF : 0) |
                               (flag_sf() ? FLAG_SF : 0) | (I.TF << 8) | (I.IF << 9) |
                               (I.DF << 10) | (flag_of() ? FLAG_OF : 0) | FLAGS_ALWAYS_SET);
}

inline void unpack_flags(uint16_t w) {
  I.carry_value = w & FLAG_CF;
  I.parity_value = ((w >> 2) & 1) ^ 1;  // parity_table[1] is 0, parity_table[0] is 1
  I.aux_value = w & FLAG_AF;
  I.zero_value = ((w >> 6) & 1) ^ 1;
  I.sign_value = (w & FLAG_SF) ? -1 : 0;
  I.TF = (w >> 8) & 1;
  I.IF = (w >> 9) & 1;
  I.DF = (w >> 10) & 1;
  I.MF = 1;  // MD cannot be cleared (see FLAGS_ALWAYS_SET)
  I.overflow_value = w & FLAG_OF;
}

// SF, ZF and PF from a result, sign-extended from its operand width.
inline void set_szp_byte(uint32_t r) {
  const int32_t v = static_cast<int8_t>(static_cast<uint8_t>(r));
  I.sign_value = v;
  I.zero_value = static_cast<uint32_t>(v);
  I.parity_value = static_cast<uint32_t>(v);
}
inline void set_szp_word(uint32_t r) {
  const int32_t v = static_cast<int16_t>(static_cast<uint16_t>(r));
  I.sign_value = v;
  I.zero_value = static_cast<uint32_t>(v);
  I.parity_value = static_cast<uint32_t>(v);
}

// The interrupt entry sequence with the vector at number * 4, regardless of
// IF; number -1 does nothing.
void nec_interrupt(int number);
