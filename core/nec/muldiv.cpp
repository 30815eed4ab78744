// Groups 0xF6 and 0xF7 (TEST, NOT, NEG, MUL, IMUL, DIV, IDIV) and the
// three-operand IMUL 0x69 and 0x6B.
#include <cstdint>

#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/modrm.h"
#include "core/nec/run_step.h"

namespace {

constexpr int DIVIDE_ERROR = 0;

// The console Kest is (port 0xA0 reads the Color model's bit 1) has the
// Color SoC, whose unsigned multiply leaves ZF set; the mono SoC's clears it.
// IMUL sets it on both.
constexpr bool UNSIGNED_MULTIPLY_SETS_ZF = true;

// After MUL and IMUL: CF = OF = the product does not fit the low half; AF,
// PF and SF clear; ZF as above. The overflow bit also stays in the
// multiplier for the divide unit.
template <bool isSigned>
inline void set_mul_flags(Machine& m, bool overflow) {
  m.cpu.I.carry_value = overflow ? 1 : 0;
  set_overflow_aux(m, m.cpu.I.carry_value, false);
  m.cpu.I.mul_overflow = static_cast<uint8_t>(m.cpu.I.carry_value);
  set_sign_zero_parity(m, false, isSigned || UNSIGNED_MULTIPLY_SETS_ZF, false);
}

// Cycles of a group member, memory / register.
struct Cost {
  int32_t memory, reg;
};

// The register field's operations. Field 1 is no TEST: its register form
// does nothing (two bytes, no immediate, no flag or register change); its
// memory form has not been characterised on the hardware and is kept as a
// TEST with an immediate, as field 0.
enum class Group3Op : int { Test, Test1, Not, Neg, Mul, Imul, Div, Idiv };

// The quotient and remainder of the divide unit, and the flags each leaves.
// A divide error changes no register and takes vector 0 with the address of
// the next instruction pushed.
struct Division {
  bool error;
  uint32_t quotient, remainder;
};

// 8-bit DIV: the quotient must fit a byte, which AH below the divisor
// guarantees (the test also covers a divisor of 0).
inline Division divide_unsigned8(uint16_t dividend, uint8_t divisor) {
  if ((dividend >> 8) >= divisor) return {true, 0, 0};
  return {false, static_cast<uint32_t>(dividend / divisor), static_cast<uint32_t>(dividend % divisor)};
}
inline Division divide_unsigned16(uint32_t dividend, uint16_t divisor) {
  if ((dividend >> 16) >= divisor) return {true, 0, 0};
  return {false, dividend / divisor, dividend % divisor};
}
// Signed division truncates toward zero; the quotient's magnitude must stay
// below 2^(W-1), so -128 (-32768) is refused as well (the 8086 range
// -127..127). A divisor of 0 is an error except for the smallest dividend,
// which the divide unit turns into 0x0081 (0x8001 with remainder 0) without
// an exception.
template <unsigned W>
inline Division divide_signed(int32_t dividend, int32_t divisor) {
  constexpr int64_t SMALLEST = -(int64_t{1} << (2 * W - 1));
  if (divisor == 0) {
    if (dividend == SMALLEST) return {false, (1u << (W - 1)) | 1u, 0};
    return {true, 0, 0};
  }
  const int64_t magnitude = dividend < 0 ? -static_cast<int64_t>(dividend) : dividend;
  const int64_t divisorMagnitude = divisor < 0 ? -static_cast<int64_t>(divisor) : divisor;
  if (magnitude >= (divisorMagnitude << (W - 1))) return {true, 0, 0};
  const int64_t q = static_cast<int64_t>(dividend) / divisor;
  const int64_t r = static_cast<int64_t>(dividend) % divisor;
  return {false, static_cast<uint32_t>(q) & VALUE_MASK<W>, static_cast<uint32_t>(r) & VALUE_MASK<W>};
}

// SF and PF clear; CF and OF as given; AF clear.
inline void set_divide_flags(Machine& m, bool carryAndOverflow, bool zero) {
  m.cpu.I.carry_value = carryAndOverflow ? 1 : 0;
  set_overflow_aux(m, m.cpu.I.carry_value, false);
  set_sign_zero_parity(m, false, zero, false);
}
// DIV and 16-bit IDIV set ZF exactly when the remainder is 0 and the
// quotient is odd.
inline bool divide_zero_flag(const Division& d) { return d.remainder == 0 && (d.quotient & 1); }

// The operation on an operand already read: v from a register (reg) or from
// memory at EA.
template <Group3Op op, unsigned W, bool reg>
inline void group3_on(Machine& m, uint8_t modrm, uint32_t v, const uint8_t*& pc) {
  auto charge = [&](Cost c) { m.cpu.ICount -= reg ? c.reg : c.memory; };
  auto store = [&](uint32_t r) { write_back<W, reg>(m, modrm, r); };
  // A divide error costs its own figure up to the handler's first
  // instruction, the attempt included.
  auto charge_division = [&](Cost c, int32_t errorCycles, const Division& d) {
    if (d.error) {
      m.cpu.ICount -= errorCycles;
    } else {
      charge(c);
    }
  };
  auto raise_divide_error = [&] { pc = raise_interrupt(m, pc, DIVIDE_ERROR); };
  if constexpr (op == Group3Op::Test1 && reg) {
    m.cpu.ICount -= cycles::UNDEFINED;
  } else if constexpr (op == Group3Op::Test || op == Group3Op::Test1) {
    const uint32_t imm = W == 8 ? fetch(pc) : fetch_word(pc);
    flags_logic<W>(m, v & imm);
    charge({cycles::TEST_MEM_IMM, cycles::ALU_REG});
  } else if constexpr (op == Group3Op::Not) {  // no flags
    store(~v & VALUE_MASK<W>);
    charge({cycles::NOT_NEG_MEM, cycles::ALU_REG});
  } else if constexpr (op == Group3Op::Neg) {
    store(flags_neg<W>(m, v));
    charge({cycles::NOT_NEG_MEM, cycles::ALU_REG});
  } else if constexpr (op == Group3Op::Mul) {
    if constexpr (W == 8) {
      m.cpu.I.regs[AX] = static_cast<uint16_t>(breg(m, AL) * v);
      set_mul_flags<false>(m, breg(m, AH) != 0);
    } else {
      const uint32_t p = static_cast<uint32_t>(m.cpu.I.regs[AX]) * v;
      m.cpu.I.regs[AX] = static_cast<uint16_t>(p);
      m.cpu.I.regs[DX] = static_cast<uint16_t>(p >> 16);
      set_mul_flags<false>(m, m.cpu.I.regs[DX] != 0);
    }
    charge({cycles::MUL_MEM, cycles::MUL_REG});
  } else if constexpr (op == Group3Op::Imul) {
    // CF and OF: the product does not fit the signed low half.
    if constexpr (W == 8) {
      const int32_t p = static_cast<int8_t>(breg(m, AL)) * static_cast<int8_t>(v);
      m.cpu.I.regs[AX] = static_cast<uint16_t>(p);
      set_mul_flags<true>(m, p != static_cast<int8_t>(p));
    } else {
      const int32_t p = static_cast<int16_t>(m.cpu.I.regs[AX]) * static_cast<int16_t>(v);
      m.cpu.I.regs[AX] = static_cast<uint16_t>(p);
      m.cpu.I.regs[DX] = static_cast<uint16_t>(static_cast<uint32_t>(p) >> 16);
      set_mul_flags<true>(m, p != static_cast<int16_t>(p));
    }
    charge({cycles::MUL_MEM, cycles::MUL_REG});
  } else if constexpr (op == Group3Op::Div) {
    constexpr Cost cost = W == 8 ? Cost{cycles::DIV8_MEM, cycles::DIV8_REG}
                                 : Cost{cycles::DIV16_MEM, cycles::DIV16_REG};
    constexpr int32_t error = cycles::DIV_DIVIDE_ERROR;
    if constexpr (W == 8) {
      // The 8-bit divide hands back the multiplier's overflow bit as CF/OF.
      const Division d = divide_unsigned8(m.cpu.I.regs[AX], static_cast<uint8_t>(v));
      charge_division(cost, error, d);
      set_divide_flags(m, m.cpu.I.mul_overflow, !d.error && divide_zero_flag(d));
      if (d.error) {
        raise_divide_error();
        return;
      }
      breg(m, AH) = static_cast<uint8_t>(d.remainder);
      breg(m, AL) = static_cast<uint8_t>(d.quotient);
    } else {
      const uint32_t dividend = (static_cast<uint32_t>(m.cpu.I.regs[DX]) << 16) | m.cpu.I.regs[AX];
      const Division d = divide_unsigned16(dividend, static_cast<uint16_t>(v));
      charge_division(cost, error, d);
      set_divide_flags(m, false, !d.error && divide_zero_flag(d));
      if (d.error) {
        raise_divide_error();
        return;
      }
      m.cpu.I.regs[DX] = static_cast<uint16_t>(d.remainder);
      m.cpu.I.regs[AX] = static_cast<uint16_t>(d.quotient);
    }
  } else {
    constexpr Cost cost = W == 8 ? Cost{cycles::IDIV8_MEM, cycles::IDIV8_REG}
                                 : Cost{cycles::IDIV16_MEM, cycles::IDIV16_REG};
    constexpr int32_t error = cycles::IDIV_DIVIDE_ERROR;
    if constexpr (W == 8) {
      const Division d =
          divide_signed<8>(static_cast<int16_t>(m.cpu.I.regs[AX]), static_cast<int8_t>(v));
      charge_division(cost, error, d);
      if (d.error) {
        set_divide_flags(m, m.cpu.I.mul_overflow, false);
        raise_divide_error();
        return;
      }
      breg(m, AH) = static_cast<uint8_t>(d.remainder);
      breg(m, AL) = static_cast<uint8_t>(d.quotient);
      // 8-bit IDIV: SF, ZF and PF from the quotient.
      flags_logic<8>(m, d.quotient);
    } else {
      const int32_t dividend =
          static_cast<int32_t>((static_cast<uint32_t>(m.cpu.I.regs[DX]) << 16) | m.cpu.I.regs[AX]);
      const Division d = divide_signed<16>(dividend, static_cast<int16_t>(v));
      charge_division(cost, error, d);
      set_divide_flags(m, false, !d.error && divide_zero_flag(d));
      if (d.error) {
        raise_divide_error();
        return;
      }
      m.cpu.I.regs[DX] = static_cast<uint16_t>(d.remainder);
      m.cpu.I.regs[AX] = static_cast<uint16_t>(d.quotient);
    }
  }
}

// Each operation has a handler of its own, for the register and for the
// memory form, chosen from a table by the ModRM byte.
template <Group3Op op, unsigned W>
const uint8_t* group3_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint32_t a = decode_ea(m, modrm, pc);
  group3_on<op, W, false>(m, modrm, W == 8 ? read_byte(m, a) : read_ea_word_again(m), pc);
  return pc;
}

// The memory form fixed to one address form: the address formed inline;
// NOT and NEG make their store as the handler's tail call.
template <Group3Op op, unsigned W, uint8_t form>
const uint8_t* group3_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return group3_memory<op, W>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint32_t v = W == 8 ? read_byte(m, a) : read_operand_word(m, a);
  if constexpr (op == Group3Op::Test || op == Group3Op::Test1) {
    const uint32_t imm = W == 8 ? fetch(pc) : fetch_word(pc);
    flags_logic<W>(m, v & imm);
    m.cpu.ICount -= cycles::TEST_MEM_IMM;
    return pc;
  } else if constexpr (op == Group3Op::Not || op == Group3Op::Neg) {
    const uint32_t r = op == Group3Op::Not ? ~v & VALUE_MASK<W> : flags_neg<W>(m, v);
    m.cpu.ICount -= cycles::NOT_NEG_MEM;
    if constexpr (W == 8) {
      return write_byte_then(m, a, static_cast<uint8_t>(r), pc);
    } else {
      return write_operand_word_then(m, a, static_cast<uint16_t>(r), pc);
    }
  } else {
    group3_on<op, W, false>(m, modrm, v, pc);
    return pc;
  }
}

// A register form is fixed to its register too, one per ModRM byte.
template <Group3Op op, unsigned W, uint8_t modrm>
const uint8_t* group3_register(Machine& m, uint8_t, const uint8_t* pc) {
  if constexpr (W == 8) {
    group3_on<op, W, true>(m, modrm, rm_reg_byte(m, modrm), pc);
  } else {
    group3_on<op, W, true>(m, modrm, rm_reg_word(m, modrm), pc);
  }
  return pc;
}

// The form for each ModRM byte; Group3Op is in register-field order.
template <unsigned W>
struct Group3Forms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr auto op = static_cast<Group3Op>((modrm >> 3) & 7);
    if constexpr (modrm >= 0xC0) {
      return group3_register<op, W, static_cast<uint8_t>(modrm)>;
    } else {
      return group3_memory_at<op, W, address_form(modrm)>;
    }
  }
};
template <unsigned W>
constexpr std::array<GroupForm, 256> GROUP3 = forms_by_modrm<Group3Forms<W>>();

template <unsigned W>
inline const uint8_t* group3(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, GROUP3<W>);
}

// reg16 = r/m16 x immediate, signed, DX untouched; CF and OF when the
// product does not fit a signed 16-bit value.
template <bool byteImmediate>
const uint8_t* imul_immediate(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  const int32_t a = static_cast<int16_t>(read_rm_word(m, modrm, pc));
  const int32_t b = byteImmediate ? static_cast<int8_t>(fetch(pc))
                                  : static_cast<int16_t>(fetch_word(pc));
  const int32_t p = a * b;
  reg_word(m, modrm) = static_cast<uint16_t>(p);
  set_mul_flags<true>(m, p != static_cast<int16_t>(p));
  m.cpu.ICount -= modrm >= 0xC0 ? cycles::IMUL_IMM_REG : cycles::IMUL_IMM_MEM;
  return pc;
}

}  // namespace

const uint8_t* i_f6pre(Machine& m, const uint8_t* pc) { return group3<8>(m, pc); }
const uint8_t* i_f7pre(Machine& m, const uint8_t* pc) { return group3<16>(m, pc); }
const uint8_t* i_imul_d16(Machine& m, const uint8_t* pc) { return imul_immediate<false>(m, pc); }
const uint8_t* i_imul_d8(Machine& m, const uint8_t* pc) { return imul_immediate<true>(m, pc); }

namespace {

// The steps of the form tables above, by ModRM byte (run_step.h).
template <unsigned W>
constexpr std::array<NecRunStepFunction*, 256> GROUP3_RUN_STEPS =
    run_forms_by_modrm<Group3Forms<W>, W == 8 ? 0xF6 : 0xF7>();

}  // namespace

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* muldiv_run_step(uint8_t op, uint8_t modrm, bool) {
  switch (op) {
    case 0xF6: return GROUP3_RUN_STEPS<8>[modrm];  // group 3: TEST imm, NOT, NEG, MUL, IMUL, DIV, IDIV on r/m8
    case 0xF7: return GROUP3_RUN_STEPS<16>[modrm];  // group 3: the same on r/m16
    default: return nullptr;
  }
}
