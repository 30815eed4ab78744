// Opcode 0x0F: the NEC extended instructions, selected by the second byte:
// single-bit TEST1/CLR1/SET1/NOT1, packed-decimal string ADD4S/SUB4S/CMP4S
// and the nibble rotates ROL4/ROR4.
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"

namespace {

enum class BitOp { Test, Clear, Set, Invert };

// The bit number comes from CL or from an immediate after the operand, and
// is taken modulo the operand's width.
template <unsigned W, bool immediate, BitOp op, int32_t cycles>
const uint8_t* bit_operation(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  uint32_t v;
  if constexpr (W == 8) {
    v = read_rm_byte(m, pc);
  } else {
    v = read_rm_word(m, pc);
  }
  const uint8_t n = immediate ? fetch(pc) : breg(CL);
  const uint32_t bit = 1u << (n & (W - 1));
  nec_ICount -= cycles;
  if constexpr (op == BitOp::Test) {
    // ZF is set exactly when the tested bit is clear.
    I.zero_value = (v & bit) ? 1 : 0;
    I.carry_value = 0;
    I.overflow_value = 0;
    return pc;
  }
  if constexpr (op == BitOp::Clear) v &= ~bit;
  if constexpr (op == BitOp::Set) v |= bit;
  if constexpr (op == BitOp::Invert) v ^= bit;
  if constexpr (W == 8) {
    write_rm_byte_again(m, static_cast<uint8_t>(v));
  } else {
    write_rm_word_again(m, static_cast<uint16_t>(v));
  }
  return pc;
}

enum class Bcd { Add, Sub, Cmp };

inline uint32_t bcd_value(uint8_t b) { return (b & 0x0F) + 10u * (b >> 4); }

// The string at seg:SI (DS unless overridden) is added to, or subtracted
// from, the string at ES:DI, CL digits long, least significant byte first.
// Digits are taken as they are, valid or not; SI, DI and CX stay; the
// offsets run on past 0xFFFF without wrapping.
template <Bcd op>
const uint8_t* bcd_string(const uint8_t* pc) {
  const uint32_t length = (breg(CL) + 1u) >> 1;
  const uint32_t src = default_base(DS) + I.regs[SI];
  const uint32_t dst = seg_base(ES) + I.regs[DI];
  uint32_t carry = 0;
  I.zero_value = 0;  // ZF set until a non-zero byte
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t s = bcd_value(read_byte(src + i));
    const uint32_t d = bcd_value(read_byte(dst + i));
    uint32_t r;
    if constexpr (op == Bcd::Add) {
      const uint32_t t = d + s + carry;
      carry = t > 99;
      r = t % 100;
    } else {
      const uint32_t u = s + carry;
      if (u <= d) {
        r = d - u;
        carry = 0;
      } else {
        r = d + 100 - u;
        carry = 1;
      }
    }
    const uint8_t result = static_cast<uint8_t>((r % 10) + 16 * (r / 10));
    if constexpr (op != Bcd::Cmp) write_byte(dst + i, result);
    if ((op == Bcd::Cmp ? r : result) != 0) I.zero_value = 1;
  }
  I.carry_value = carry;
  nec_ICount -= 7;
  return pc;
}

// Nibble rotates through the low nibble of AL. The memory forms cost less
// than the register forms.
template <bool left>
const uint8_t* nibble_rotate(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const uint8_t v = read_rm_byte(m, pc);
  const uint8_t al = breg(AL);
  uint8_t result;
  if constexpr (left) {
    result = static_cast<uint8_t>((v << 4) | (al & 0x0F));
    breg(AL) = static_cast<uint8_t>((al & 0xF0) | (v >> 4));
    nec_ICount -= m >= 0xC0 ? 15 : 9;
  } else {
    result = static_cast<uint8_t>((v >> 4) | ((al & 0x0F) << 4));
    breg(AL) = static_cast<uint8_t>((al & 0xF0) | (v & 0x0F));
    nec_ICount -= m >= 0xC0 ? 19 : 13;
  }
  write_rm_byte_again(m, result);
  return pc;
}

}  // namespace

const uint8_t* i_pre_nec(const uint8_t* pc) {
  switch (fetch(pc)) {
    case 0x10: return bit_operation<8, false, BitOp::Test, 3>(pc);
    case 0x11: return bit_operation<16, false, BitOp::Test, 3>(pc);
    case 0x12: return bit_operation<8, false, BitOp::Clear, 5>(pc);
    case 0x13: return bit_operation<16, false, BitOp::Clear, 5>(pc);
    case 0x14: return bit_operation<8, false, BitOp::Set, 4>(pc);
    case 0x15: return bit_operation<16, false, BitOp::Set, 4>(pc);
    case 0x16: return bit_operation<8, false, BitOp::Invert, 4>(pc);
    case 0x17: return bit_operation<16, false, BitOp::Invert, 4>(pc);
    case 0x18: return bit_operation<8, true, BitOp::Test, 4>(pc);
    case 0x19: return bit_operation<16, true, BitOp::Test, 4>(pc);
    case 0x1A: return bit_operation<8, true, BitOp::Clear, 6>(pc);
    case 0x1B: return bit_operation<16, true, BitOp::Clear, 6>(pc);
    case 0x1C: return bit_operation<8, true, BitOp::Set, 5>(pc);
    case 0x1D: return bit_operation<16, true, BitOp::Set, 5>(pc);
    case 0x1E: return bit_operation<8, true, BitOp::Invert, 5>(pc);
    case 0x1F: return bit_operation<16, true, BitOp::Invert, 5>(pc);
    case 0x20: return bcd_string<Bcd::Add>(pc);
    case 0x22: return bcd_string<Bcd::Sub>(pc);
    case 0x26: return bcd_string<Bcd::Cmp>(pc);
    case 0x28: return nibble_rotate<true>(pc);
    case 0x2A: return nibble_rotate<false>(pc);
    // No operation, but one more byte belongs to the instruction.
    case 0x31: case 0x33: case 0xE0: case 0xF0: case 0xFF:
      zero_cost_step();
      return pc + 1;
    case 0x92:
      nec_ICount -= 2;
      return pc;
    default:
      // Any other second byte is a no-operation of two bytes that costs nothing.
      zero_cost_step();
      return pc;
  }
}
