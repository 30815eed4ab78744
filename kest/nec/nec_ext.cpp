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
void bit_operation() {
  const uint8_t m = fetch();
  uint32_t v;
  if constexpr (W == 8) {
    v = read_rm_byte(m);
  } else {
    v = read_rm_word(m);
  }
  const uint8_t n = immediate ? fetch() : breg(CL);
  const uint32_t bit = 1u << (n & (W - 1));
  nec_ICount -= cycles;
  if constexpr (op == BitOp::Test) {
    // ZF is set exactly when the tested bit is clear.
    I.zero_value = (v & bit) ? 1 : 0;
    I.carry_value = 0;
    I.overflow_value = 0;
    return;
  }
  if constexpr (op == BitOp::Clear) v &= ~bit;
  if constexpr (op == BitOp::Set) v |= bit;
  if constexpr (op == BitOp::Invert) v ^= bit;
  if constexpr (W == 8) {
    write_rm_byte_again(m, static_cast<uint8_t>(v));
  } else {
    write_rm_word_again(m, static_cast<uint16_t>(v));
  }
}

enum class Bcd { Add, Sub, Cmp };

inline uint32_t bcd_value(uint8_t b) { return (b & 0x0F) + 10u * (b >> 4); }

// The string at seg:SI (DS unless overridden) is added to, or subtracted
// from, the string at ES:DI, CL digits long, least significant byte first.
// Digits are taken as they are, valid or not; SI, DI and CX stay; the
// offsets run on past 0xFFFF without wrapping.
template <Bcd op>
void bcd_string() {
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
}

// Nibble rotates through the low nibble of AL. The memory forms cost less
// than the register forms.
template <bool left>
void nibble_rotate() {
  const uint8_t m = fetch();
  const uint8_t v = read_rm_byte(m);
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
}

}  // namespace

void i_pre_nec() {
  switch (fetch()) {
    case 0x10: bit_operation<8, false, BitOp::Test, 3>(); break;
    case 0x11: bit_operation<16, false, BitOp::Test, 3>(); break;
    case 0x12: bit_operation<8, false, BitOp::Clear, 5>(); break;
    case 0x13: bit_operation<16, false, BitOp::Clear, 5>(); break;
    case 0x14: bit_operation<8, false, BitOp::Set, 4>(); break;
    case 0x15: bit_operation<16, false, BitOp::Set, 4>(); break;
    case 0x16: bit_operation<8, false, BitOp::Invert, 4>(); break;
    case 0x17: bit_operation<16, false, BitOp::Invert, 4>(); break;
    case 0x18: bit_operation<8, true, BitOp::Test, 4>(); break;
    case 0x19: bit_operation<16, true, BitOp::Test, 4>(); break;
    case 0x1A: bit_operation<8, true, BitOp::Clear, 6>(); break;
    case 0x1B: bit_operation<16, true, BitOp::Clear, 6>(); break;
    case 0x1C: bit_operation<8, true, BitOp::Set, 5>(); break;
    case 0x1D: bit_operation<16, true, BitOp::Set, 5>(); break;
    case 0x1E: bit_operation<8, true, BitOp::Invert, 5>(); break;
    case 0x1F: bit_operation<16, true, BitOp::Invert, 5>(); break;
    case 0x20: bcd_string<Bcd::Add>(); break;
    case 0x22: bcd_string<Bcd::Sub>(); break;
    case 0x26: bcd_string<Bcd::Cmp>(); break;
    case 0x28: nibble_rotate<true>(); break;
    case 0x2A: nibble_rotate<false>(); break;
    // No operation, but one more byte belongs to the instruction.
    case 0x31: case 0x33: case 0xE0: case 0xF0: case 0xFF:
      ++I.ip;
      zero_cost_step();
      break;
    case 0x92:
      nec_ICount -= 2;
      break;
    default:
      // Any other second byte is a no-operation of two bytes that costs nothing.
      zero_cost_step();
      break;
  }
}
