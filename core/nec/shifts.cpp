// The shift and rotate groups 0xC0, 0xC1 and 0xD0-0xD3. The register field
// selects ROL, ROR, RCL, RCR, SHL, SHR, (field 6, no shift), SAR.
#include <bit>
#include <type_traits>

#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/modrm.h"
#include "core/nec/run_step.h"

namespace {

enum class Count { One, ByCl, ByImmediate };

// The register field's operations.
enum class ShiftOp : int { Rol, Ror, Rcl, Rcr, Shl, Shr, None, Sar };

// OF after every shift and rotate, whatever the count (a count of 0
// included): for the left-going ones CF XOR the result's top bit, for the
// right-going ones the XOR of the result's top two bits, each formed in the
// top bit. Rotates keep AF, shifts clear it.
template <ShiftOp op, unsigned W, bool keepAux>
inline void set_shift_overflow(Machine& m, uint32_t r) {
  if constexpr (op == ShiftOp::Rol || op == ShiftOp::Rcl || op == ShiftOp::Shl) {
    set_overflow_from_sign_bit<W, keepAux>(m, (m.cpu.I.carry_value << (W - 1)) ^ r);
  } else {
    set_overflow_from_sign_bit<W, keepAux>(m, r ^ (r << 1));
  }
}

// Rotates never touch SF, ZF, PF or AF. They are a true W-bit (or W+1-bit
// through CF) rotation for every count up to 31; a count of 0 leaves CF as
// it was.
template <unsigned W>
using Unsigned = std::conditional_t<W == 8, uint8_t, uint16_t>;
template <ShiftOp op, unsigned W>
inline uint32_t rotate(Machine& m, uint32_t v, unsigned n) {
  // ROL and ROR by n are one rotation by n modulo W (the host's rotate
  // instruction); CF is the last bit moved round, which lands at the
  // result's bottom (ROL) or top (ROR).
  if constexpr (op == ShiftOp::Rol || op == ShiftOp::Ror) {
    const auto x = static_cast<Unsigned<W>>(v);
    const uint32_t r = op == ShiftOp::Rol ? std::rotl(x, static_cast<int>(n))
                                          : std::rotr(x, static_cast<int>(n));
    if (n != 0) m.cpu.I.carry_value = op == ShiftOp::Rol ? r & 1 : r >> (W - 1);
    set_shift_overflow<op, W, true>(m, r);
    return r;
  }
  // RCL and RCR step one bit at a time.
  uint32_t cf = m.cpu.I.carry_value;
  for (unsigned i = 0; i < n; ++i) {
    if constexpr (op == ShiftOp::Rcl) {
      const uint32_t t = (v << 1) + cf;
      cf = (t >> W) & 1;
      v = t & VALUE_MASK<W>;
    } else {
      const uint32_t t = v + (cf << W);
      cf = t & 1;
      v = t >> 1;
    }
  }
  m.cpu.I.carry_value = cf;
  set_shift_overflow<op, W, true>(m, v);
  return v;
}

// Shifts are done in one step whatever the count (0..31); past W bits SHL
// and SHR give 0 and SAR all sign bits. AF is always cleared and SF, ZF, PF
// follow the result, even for a count of 0, which leaves CF alone.
template <ShiftOp op, unsigned W>
inline uint32_t shift(Machine& m, uint32_t v, unsigned n) {
  uint32_t r = v;
  if (n != 0) {
    if constexpr (op == ShiftOp::Shl) {
      const uint32_t wide = v << n;
      r = wide & VALUE_MASK<W>;
      m.cpu.I.carry_value = (wide >> W) & 1;
    } else if constexpr (op == ShiftOp::Shr) {
      // The operand one bit up, shifted by n, holds the last bit shifted
      // out at bit 0 and the result above it.
      const uint32_t t = (v << 1) >> n;
      r = t >> 1;
      m.cpu.I.carry_value = t & 1;
    } else {
      const int32_t sv = W == 8 ? static_cast<int8_t>(v) : static_cast<int16_t>(v);
      const auto t = static_cast<uint32_t>((sv * 2) >> n);
      r = (t >> 1) & VALUE_MASK<W>;
      m.cpu.I.carry_value = t & 1;
    }
  }
  set_shift_overflow<op, W, false>(m, r);
  set_szp<W>(m, r);
  return r;
}

// The operation on an operand already read: v from a register (reg) or from
// memory at EA.
template <ShiftOp op, unsigned W, Count count, bool reg>
inline void rotshft_on(Machine& m, uint8_t modrm, uint32_t v, const uint8_t*& pc) {
  unsigned n = 1;
  if constexpr (count == Count::One) {
    m.cpu.ICount -= reg ? cycles::SHIFT1_REG : cycles::SHIFT1_MEM;
  } else {
    n = (count == Count::ByCl ? breg(m, CL) : fetch(pc)) & 0x1F;
    m.cpu.ICount -= reg ? cycles::SHIFT_COUNT_REG : cycles::SHIFT_COUNT_MEM;
  }
  if constexpr (op == ShiftOp::None) {
    // Field 6: with an immediate count the destination becomes 0 and no flag
    // changes (measured for C0/C1); the count-1 and CL forms are kept as
    // doing nothing.
    if constexpr (count == Count::ByImmediate) write_back<W, reg>(m, modrm, 0);
    return;
  } else {
    uint32_t r;
    if constexpr (op < ShiftOp::Shl) {
      // Memory rotates by CL take the same time whatever the count.
      if constexpr (count == Count::ByCl && reg) {
        m.cpu.ICount -= static_cast<int32_t>(n) * cycles::ROTATE_REG_PER_BIT;
      }
      r = rotate<op, W>(m, v, n);
    } else {
      r = shift<op, W>(m, v, n);
    }
    if (n != 0) write_back<W, reg>(m, modrm, r);
  }
}

// Register and memory forms are separate handlers, so that the register
// forms need no stack frame and neither tests the mode.
template <ShiftOp op, unsigned W, Count count>
const uint8_t* rotshft_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint32_t a = decode_ea(m, modrm, pc);
  rotshft_on<op, W, count, false>(m, modrm, W == 8 ? read_byte(m, a) : read_ea_word_again(m), pc);
  return pc;
}

// The memory form fixed to one address form, the address formed inline.
template <ShiftOp op, unsigned W, Count count, uint8_t form>
const uint8_t* rotshft_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]]
    return rotshft_memory<op, W, count>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  rotshft_on<op, W, count, false>(m, modrm, W == 8 ? read_byte(m, a) : read_operand_word(m, a), pc);
  return pc;
}

// A register form is fixed to its register too, one per ModRM byte, so that
// it does not look its register up while it runs.
template <ShiftOp op, unsigned W, Count count, uint8_t modrm>
const uint8_t* rotshft_register(Machine& m, uint8_t, const uint8_t* pc) {
  if constexpr (W == 8) {
    rotshft_on<op, W, count, true>(m, modrm, rm_reg_byte(m, modrm), pc);
  } else {
    rotshft_on<op, W, count, true>(m, modrm, rm_reg_word(m, modrm), pc);
  }
  return pc;
}

// The form for each ModRM byte; ShiftOp is in register-field order.
template <unsigned W, Count count>
struct ShiftForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr auto op = static_cast<ShiftOp>((modrm >> 3) & 7);
    if constexpr (modrm >= 0xC0) {
      return rotshft_register<op, W, count, static_cast<uint8_t>(modrm)>;
    } else {
      return rotshft_memory_at<op, W, count, address_form(modrm)>;
    }
  }
};
template <unsigned W, Count count>
constexpr std::array<GroupForm, 256> SHIFT_GROUP = forms_by_modrm<ShiftForms<W, count>>();

template <unsigned W, Count count>
inline const uint8_t* rotshft(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, SHIFT_GROUP<W, count>);
}

}  // namespace

const uint8_t* i_rotshft_b(Machine& m, const uint8_t* pc) { return rotshft<8, Count::One>(m, pc); }
const uint8_t* i_rotshft_w(Machine& m, const uint8_t* pc) { return rotshft<16, Count::One>(m, pc); }
const uint8_t* i_rotshft_bcl(Machine& m, const uint8_t* pc) {
  return rotshft<8, Count::ByCl>(m, pc);
}
const uint8_t* i_rotshft_wcl(Machine& m, const uint8_t* pc) {
  return rotshft<16, Count::ByCl>(m, pc);
}
const uint8_t* i_rotshft_bd8(Machine& m, const uint8_t* pc) {
  return rotshft<8, Count::ByImmediate>(m, pc);
}
const uint8_t* i_rotshft_wd8(Machine& m, const uint8_t* pc) {
  return rotshft<16, Count::ByImmediate>(m, pc);
}

namespace {

// The steps of the form tables above, by ModRM byte (run_step.h), and
// their opcodes.
template <unsigned W, Count count>
constexpr uint8_t SHIFT_OPCODE =
    (count == Count::ByImmediate ? 0xC0 : count == Count::One ? 0xD0 : 0xD2) | (W == 16 ? 1 : 0);
template <unsigned W, Count count>
constexpr std::array<NecRunStepFunction*, 256> SHIFT_RUN_STEPS =
    run_forms_by_modrm<ShiftForms<W, count>, SHIFT_OPCODE<W, count>>();

}  // namespace

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* shifts_run_step(uint8_t op, uint8_t modrm, bool) {
  switch (op) {
    case 0xC0: return SHIFT_RUN_STEPS<8, Count::ByImmediate>[modrm];  // group 2: shift/rotate r/m8, imm8
    case 0xC1: return SHIFT_RUN_STEPS<16, Count::ByImmediate>[modrm];  // group 2: shift/rotate r/m16, imm8
    case 0xD0: return SHIFT_RUN_STEPS<8, Count::One>[modrm];  // group 2: shift/rotate r/m8, 1
    case 0xD1: return SHIFT_RUN_STEPS<16, Count::One>[modrm];  // group 2: shift/rotate r/m16, 1
    case 0xD2: return SHIFT_RUN_STEPS<8, Count::ByCl>[modrm];  // group 2: shift/rotate r/m8, CL
    case 0xD3: return SHIFT_RUN_STEPS<16, Count::ByCl>[modrm];  // group 2: shift/rotate r/m16, CL
    default: return nullptr;
  }
}
