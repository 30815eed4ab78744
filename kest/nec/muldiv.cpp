// Groups 0xF6 and 0xF7 (TEST, NOT, NEG, MUL, IMUL, DIV, IDIV) and the
// three-operand IMUL 0x69 and 0x6B.
#include <cstdint>

#include "kest/nec/alu.h"
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"

namespace {

constexpr int DIVIDE_ERROR = 0;

inline void set_mul_overflow(bool highHalfNonZero) {
  I.carry_value = highHalfNonZero ? 1 : 0;
  I.overflow_value = I.carry_value;
}

// Cycles of a group member, memory / register.
struct Cost {
  int32_t memory, reg;
};

// The register field's operations. Field 1 has no operation of its own; it
// is taken as TEST with an immediate, as field 0 (the processor decodes only
// the operation bits that matter there), so that it consumes its immediate
// and a stream of such bytes still advances.
enum class Group3Op : int { Test, Test1, Not, Neg, Mul, Imul, Div, Idiv };

// The operation on an operand already read: v from a register (reg) or from
// memory at EA.
template <Group3Op op, unsigned W, bool reg>
inline void group3_on(uint8_t m, uint32_t v, const uint8_t*& pc) {
  auto charge = [](Cost c) { nec_ICount -= reg ? c.reg : c.memory; };
  auto store = [&](uint32_t r) { write_back<W, reg>(m, r); };
  if constexpr (op == Group3Op::Test || op == Group3Op::Test1) {
    const uint32_t imm = W == 8 ? fetch(pc) : fetch_word(pc);
    flags_logic<W>(v & imm);
    charge({2, 1});
  } else if constexpr (op == Group3Op::Not) {  // no flags
    store(~v & VALUE_MASK<W>);
    charge({3, 1});
  } else if constexpr (op == Group3Op::Neg) {
    store(flags_neg<W>(v));
    charge({3, 1});
  } else if constexpr (op == Group3Op::Mul) {
    if constexpr (W == 8) {
      I.regs[AX] = static_cast<uint16_t>(breg(AL) * v);
      set_mul_overflow(breg(AH) != 0);
    } else {
      const uint32_t p = static_cast<uint32_t>(I.regs[AX]) * v;
      I.regs[AX] = static_cast<uint16_t>(p);
      I.regs[DX] = static_cast<uint16_t>(p >> 16);
      set_mul_overflow(I.regs[DX] != 0);
    }
    charge({4, 3});
  } else if constexpr (op == Group3Op::Imul) {
    // CF and OF follow the high half being non-zero, so any negative product sets them.
    if constexpr (W == 8) {
      const int32_t p = static_cast<int8_t>(breg(AL)) * static_cast<int8_t>(v);
      I.regs[AX] = static_cast<uint16_t>(p);
      set_mul_overflow(breg(AH) != 0);
    } else {
      const int32_t p = static_cast<int16_t>(I.regs[AX]) * static_cast<int16_t>(v);
      I.regs[AX] = static_cast<uint16_t>(p);
      I.regs[DX] = static_cast<uint16_t>(static_cast<uint32_t>(p) >> 16);
      set_mul_overflow(I.regs[DX] != 0);
    }
    charge({4, 3});
  } else if constexpr (op == Group3Op::Div) {
    constexpr Cost cost = W == 8 ? Cost{16, 15} : Cost{24, 23};
    if (v == 0) {
      pc = raise_interrupt(pc, DIVIDE_ERROR);
      charge(cost);
      return;
    }
    if constexpr (W == 8) {
      const uint32_t q = I.regs[AX] / v;
      if (q > 0xFF) {
        pc = raise_interrupt(pc, DIVIDE_ERROR);
        return;
      }
      breg(AH) = static_cast<uint8_t>(I.regs[AX] % v);
      breg(AL) = static_cast<uint8_t>(q);
    } else {
      const uint32_t dividend = (static_cast<uint32_t>(I.regs[DX]) << 16) | I.regs[AX];
      const uint32_t q = dividend / v;
      if (q > 0xFFFF) {
        pc = raise_interrupt(pc, DIVIDE_ERROR);
        return;
      }
      I.regs[DX] = static_cast<uint16_t>(dividend % v);
      I.regs[AX] = static_cast<uint16_t>(q);
    }
    charge(cost);
  } else {
    // IDIV: truncated toward zero; only a quotient above the unsigned range traps.
    constexpr Cost cost = W == 8 ? Cost{18, 17} : Cost{25, 24};
    if (v == 0) {
      pc = raise_interrupt(pc, DIVIDE_ERROR);
      charge(cost);
      return;
    }
    if constexpr (W == 8) {
      const int32_t dividend = static_cast<int16_t>(I.regs[AX]);
      const int32_t divisor = static_cast<int8_t>(v);
      const int32_t q = dividend / divisor;
      if (q > 0xFF) {
        pc = raise_interrupt(pc, DIVIDE_ERROR);
        return;
      }
      breg(AH) = static_cast<uint8_t>(dividend % divisor);
      breg(AL) = static_cast<uint8_t>(q);
    } else {
      // 64-bit so that 0x80000000 / -1 has a quotient the host can hold.
      const int64_t dividend = static_cast<int32_t>(
          (static_cast<uint32_t>(I.regs[DX]) << 16) | I.regs[AX]);
      const int64_t divisor = static_cast<int16_t>(v);
      const int64_t q = dividend / divisor;
      if (q > 0xFFFF) {
        pc = raise_interrupt(pc, DIVIDE_ERROR);
        return;
      }
      I.regs[DX] = static_cast<uint16_t>(dividend % divisor);
      I.regs[AX] = static_cast<uint16_t>(q);
    }
    charge(cost);
  }
}

// Each operation has a handler of its own, for the register and for the
// memory form, chosen from a table by the ModRM byte.
template <Group3Op op, unsigned W>
const uint8_t* group3_memory(uint8_t m, const uint8_t* pc) {
  const uint32_t a = decode_ea(m, pc);
  group3_on<op, W, false>(m, W == 8 ? read_byte(a) : read_word(a), pc);
  return pc;
}

template <Group3Op op, unsigned W>
const uint8_t* group3_register(uint8_t m, const uint8_t* pc) {
  if constexpr (W == 8) {
    group3_on<op, W, true>(m, rm_reg_byte(m), pc);
  } else {
    group3_on<op, W, true>(m, rm_reg_word(m), pc);
  }
  return pc;
}

// The form for each ModRM byte; Group3Op is in register-field order.
template <unsigned W, size_t... field>
constexpr std::array<GroupForm, 256> build_group3(std::index_sequence<field...>) {
  constexpr GroupForm registerForms[8] = {group3_register<static_cast<Group3Op>(field), W>...};
  constexpr GroupForm memoryForms[8] = {group3_memory<static_cast<Group3Op>(field), W>...};
  return group_forms_by_modrm(registerForms, memoryForms);
}
template <unsigned W>
constexpr std::array<GroupForm, 256> GROUP3 = build_group3<W>(std::make_index_sequence<8>());

template <unsigned W>
inline const uint8_t* group3(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  return GROUP3<W>[m](m, pc);
}

// reg16 = r/m16 x immediate, signed; CF and OF when the product does not fit
// a signed 16-bit value.
template <bool byteImmediate>
const uint8_t* imul_immediate(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const int32_t a = static_cast<int16_t>(read_rm_word(m, pc));
  const int32_t b = byteImmediate ? static_cast<int8_t>(fetch(pc))
                                  : static_cast<int16_t>(fetch_word(pc));
  const int32_t p = a * b;
  reg_word(m) = static_cast<uint16_t>(p);
  const int32_t high = p >> 15;
  set_mul_overflow(high != 0 && high != -1);
  nec_ICount -= m >= 0xC0 ? 3 : 4;
  return pc;
}

}  // namespace

const uint8_t* i_f6pre(const uint8_t* pc) { return group3<8>(pc); }
const uint8_t* i_f7pre(const uint8_t* pc) { return group3<16>(pc); }
const uint8_t* i_imul_d16(const uint8_t* pc) { return imul_immediate<false>(pc); }
const uint8_t* i_imul_d8(const uint8_t* pc) { return imul_immediate<true>(pc); }
