// The flag rules of the two-operand operations, INC, DEC and NEG, one
// template per operation for byte (W = 8) and word (W = 16) operands. Each
// returns the untruncated result and fills the lazy flag fields.
#pragma once
#include <cstdint>

#include "core/nec/cycles.h"
#include "core/nec/registers.h"

enum class AluOp : int { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };

template <unsigned W>
inline constexpr uint32_t SIGN_MASK = 1u << (W - 1);
template <unsigned W>
inline constexpr uint32_t VALUE_MASK = (1u << W) - 1;

template <unsigned W>
inline void set_szp(Machine& m, uint32_t r) {
  if constexpr (W == 8) {
    set_szp_byte(m, r);
  } else {
    set_szp_word(m, r);
  }
}

// An operand as a full 32-bit value whose origin the compiler no longer
// sees. Given operands loaded from 16-bit (8-bit) registers, GCC otherwise
// narrows d ^ s to a 16-bit operation and widens it again, and does the sum
// a second time in 16 bits for the store; with this each flag comes from the
// one 32-bit sum (three host instructions fewer for ADD AX,BX, measured).
inline uint32_t full_width(uint32_t v) {
  asm("" : "+r"(v));
  return v;
}

// Addition and subtraction with a carry-in c (0 for ADD/SUB/CMP): every
// flag comes from the one combined operation d + s + c or d - s - c, as the
// processor computes it, so a source of 0xFF plus a carry is not folded into
// 0x100 before AF and OF are taken. d and s are W-bit values and c is 0 or
// 1, so a sum has at most W + 1 bits and its bit W is the whole carry.
template <unsigned W>
inline uint32_t flags_add(Machine& m, uint32_t d, uint32_t s, uint32_t c = 0) {
  d = full_width(d);
  s = full_width(s);
  const uint32_t r = d + s + c;
  m.cpu.I.carry_value = r >> W;
  set_carry_vector<W>(m, d, s, r);
  set_szp<W>(m, r);
  return r;
}

// A difference of W-bit operands that borrows wraps below 0 by at most
// 2^W: bits W to 31 are all set then and all clear otherwise, so the
// borrow is bit 31 as well as bit W (one host instruction fewer).
template <unsigned W>
inline uint32_t borrow_of(uint32_t r) {
  static_assert(W < 32);
  return r >> 31;
}

template <unsigned W>
inline uint32_t flags_sub(Machine& m, uint32_t d, uint32_t s, uint32_t c = 0) {
  d = full_width(d);
  s = full_width(s);
  const uint32_t r = d - s - c;
  m.cpu.I.carry_value = borrow_of<W>(r);
  set_carry_vector<W>(m, d, s, r);
  set_szp<W>(m, r);
  return r;
}

template <unsigned W>
inline uint32_t flags_logic(Machine& m, uint32_t r) {
  m.cpu.I.carry_value = 0;
  set_overflow_aux(m, false, false);
  set_szp<W>(m, r);
  return r;
}

template <AluOp op, unsigned W>
inline uint32_t alu(Machine& m, uint32_t d, uint32_t s) {
  if constexpr (op == AluOp::Add) return flags_add<W>(m, d, s);
  if constexpr (op == AluOp::Adc) return flags_add<W>(m, d, s, m.cpu.I.carry_value);
  if constexpr (op == AluOp::Sub || op == AluOp::Cmp) return flags_sub<W>(m, d, s);
  if constexpr (op == AluOp::Sbb) return flags_sub<W>(m, d, s, m.cpu.I.carry_value);
  if constexpr (op == AluOp::Or) return flags_logic<W>(m, d | s);
  if constexpr (op == AluOp::And) return flags_logic<W>(m, d & s);
  if constexpr (op == AluOp::Xor) return flags_logic<W>(m, d ^ s);
}

// INC and DEC leave CF alone.
template <unsigned W>
inline uint32_t flags_inc(Machine& m, uint32_t d) {
  d = full_width(d);
  const uint32_t r = d + 1;
  set_carry_vector<W>(m, d, 1, r);
  set_szp<W>(m, r);
  return r;
}
template <unsigned W>
inline uint32_t flags_dec(Machine& m, uint32_t d) {
  d = full_width(d);
  const uint32_t r = d - 1;
  set_carry_vector<W>(m, d, 1, r);
  set_szp<W>(m, r);
  return r;
}
// NEG is a subtraction from 0 in every flag (flags_sub with its d known to
// be 0, which full_width would hide).
template <unsigned W>
inline uint32_t flags_neg(Machine& m, uint32_t d) {
  d = full_width(d);
  const uint32_t r = 0u - d;
  m.cpu.I.carry_value = borrow_of<W>(r);
  set_carry_vector<W>(m, 0, d, r);
  set_szp<W>(m, r);
  return r;
}
