// The processor's register block, its lazily held flags and the core's
// global run state. Flags are only ever assembled into, or loaded from, a
// flags word through pack_flags and unpack_flags.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "core/ws/machine.h"

// An instruction that sets TF parks the rest of the slice's cycles and ends
// the fast loop, which then goes on in the careful one.
inline void nec_leave_fast_loop(Machine& m) {
  if (m.cpu.ICount > 0) {
    m.cpu.parkedCycles += m.cpu.ICount;
    m.cpu.ICount = 0;
  }
}
// 1 for a byte with an even number of set bits (PF set).
inline constexpr std::array<uint8_t, 256> parity_table = [] {
  std::array<uint8_t, 256> t{};
  for (int n = 0; n < 256; ++n) t[n] = (std::popcount(static_cast<unsigned>(n)) & 1) ? 0 : 1;
  return t;
}();

// LOCK costs nothing, and neither does a prefix byte past the chain limit, so
// a segment filled with them would let a program spin inside one slice
// forever. Past this many such steps in one slice (a whole segment's worth),
// the slice ends.
inline constexpr int32_t ZERO_COST_STEP_LIMIT = 0x10000;
inline void zero_cost_step(Machine& m) {
  if (++m.cpu.zeroCostSteps > ZERO_COST_STEP_LIMIT) m.cpu.ICount = 0;
}

// General registers as bytes: index 0 AL, 1 AH, 2 CL, ... (ByteReg).
inline uint8_t& breg(Machine& m, int index) {
  return reinterpret_cast<uint8_t*>(m.cpu.I.regs)[index];
}

inline uint32_t flag_cf(Machine& m) { return m.cpu.I.carry_value; }
// A result sign-extended to 64 bits has byte 4 all 0 or all 1, which leaves
// the parity of the low byte as it is; a flags load sets byte 4 to 1 for a
// clear PF whatever the other two flags are.
inline bool flag_pf(Machine& m) {
  const int64_t v = m.cpu.I.szp_value;
  return parity_table[static_cast<uint8_t>(v ^ (v >> 32))] != 0;
}
// The carry vector holds the carry into each bit of the last sum (the borrow
// of a difference), d ^ s ^ result: AF is the carry into bit 4, OF the carry
// into the sign bit XOR the carry out of it, with a byte operation's moved up
// 8 bits so that they sit at bits 15 and 16 for either width.
inline bool flag_af(Machine& m) { return (m.cpu.I.carry_vector >> 4) & 1; }
inline bool flag_zf(Machine& m) { return static_cast<uint16_t>(m.cpu.I.szp_value) == 0; }
inline bool flag_sf(Machine& m) { return m.cpu.I.szp_value < 0; }

// SF, ZF and PF each as given: bit 63 for SF, a set bit 8 for a clear ZF
// (the low byte, and with it PF, untouched), bit 32 for a clear PF.
inline void set_sign_zero_parity(Machine& m, bool sf, bool zf, bool pf) {
  m.cpu.I.szp_value = (sf ? INT64_MIN : 0) | (zf ? 0 : 0x100) | (pf ? 0 : int64_t{1} << 32);
}
inline bool flag_of(Machine& m) {
  const uint32_t v = m.cpu.I.carry_vector;
  return ((v >> 15) ^ (v >> 16)) & 1;
}
inline constexpr uint32_t CARRY_VECTOR_AF = 0x10;
inline constexpr uint32_t CARRY_VECTOR_OF = 0x8000;
// OF and AF each as given, each moved into place rather than chosen, so
// that no branch is needed.
inline void set_overflow_aux(Machine& m, bool of, bool af) {
  m.cpu.I.carry_vector = (uint32_t{of} << 15) | (uint32_t{af} << 4);
}
static_assert(CARRY_VECTOR_OF == 1u << 15 && CARRY_VECTOR_AF == 1u << 4);
// OF as bit W - 1 of x (the sign bit of a W-bit value), AF kept or cleared.
template <unsigned W, bool keepAux>
inline void set_overflow_from_sign_bit(Machine& m, uint32_t x) {
  const uint32_t of = (x << (16 - W)) & CARRY_VECTOR_OF;
  m.cpu.I.carry_vector = keepAux ? (m.cpu.I.carry_vector & CARRY_VECTOR_AF) | of : of;
}
// The carry vector of a W-bit sum or difference d op s = r (r untruncated).
template <unsigned W>
inline void set_carry_vector(Machine& m, uint32_t d, uint32_t s, uint32_t r) {
  const uint32_t carries = d ^ s ^ r;
  if constexpr (W == 8) {
    m.cpu.I.carry_vector = (carries << 8) | (carries & CARRY_VECTOR_AF);
  } else {
    m.cpu.I.carry_vector = carries;
  }
}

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

// AF sits at bit 4 in the carry vector as in the flags word, and OF, bit 15
// XOR bit 16 of the vector, is bit 15 of v ^ (v >> 1): each is moved into
// place rather than tested.
static_assert(CARRY_VECTOR_AF == FLAG_AF && CARRY_VECTOR_OF == FLAG_OF << 4);
inline uint16_t pack_flags(Machine& m) {
  const uint32_t v = m.cpu.I.carry_vector;
  return static_cast<uint16_t>(m.cpu.I.carry_value | (flag_pf(m) ? FLAG_PF : 0) |
                               (v & CARRY_VECTOR_AF) | (flag_zf(m) ? FLAG_ZF : 0) |
                               (flag_sf(m) ? FLAG_SF : 0) | (m.cpu.I.TF << 8) | (m.cpu.I.IF << 9) |
                               (m.cpu.I.DF << 10) | (((v ^ (v >> 1)) >> 4) & FLAG_OF) |
                               FLAGS_ALWAYS_SET);
}

// DF, with the string step that follows it.
inline void set_direction_flag(Machine& m, bool df) {
  m.cpu.I.DF = df;
  m.cpu.stringStep = df ? 0xFFFF : 1;
}
// A string element's step for an element of `size` bytes.
inline uint16_t string_step(const Machine& m, int size) {
  return static_cast<uint16_t>(m.cpu.stringStep * size);
}

inline void unpack_flags(Machine& m, uint16_t w) {
  m.cpu.I.carry_value = w & FLAG_CF;
  set_sign_zero_parity(m, w & FLAG_SF, w & FLAG_ZF, w & FLAG_PF);
  m.cpu.I.TF = (w >> 8) & 1;
  m.cpu.I.IF = (w >> 9) & 1;
  set_direction_flag(m, (w >> 10) & 1);
  m.cpu.I.MF = 1;  // MD cannot be cleared (see FLAGS_ALWAYS_SET)
  m.cpu.I.carry_vector = ((uint32_t{w} << 4) & CARRY_VECTOR_OF) | (w & CARRY_VECTOR_AF);
}

// SF, ZF and PF from a result, sign-extended from its operand width.
inline void set_szp_byte(Machine& m, uint32_t r) {
  m.cpu.I.szp_value = static_cast<int8_t>(static_cast<uint8_t>(r));
}
inline void set_szp_word(Machine& m, uint32_t r) {
  m.cpu.I.szp_value = static_cast<int16_t>(static_cast<uint16_t>(r));
}

// The interrupt entry sequence with the vector at number * 4, regardless of
// IF; number -1 does nothing.
void nec_interrupt(Machine& m, int number);
