// ADD, OR, ADC, SBB, AND, SUB, XOR and CMP in their six encodings and the
// immediate groups 0x80-0x83, TEST, INC and DEC of a word register, and the
// carry-flag instructions.
#include "core/nec/alu.h"

#include "core/nec/handlers.h"
#include "core/nec/modrm.h"
#include "core/nec/run_step.h"

namespace {

// r/m8 op= r8: 3 cycles with a memory operand (CMP 2, it writes nothing), 1
// with a register.
// The general memory forms, for any address form, out of line so that the
// register forms, the common case, need no stack frame; they run when the
// forms fixed to one address form below find that the address interlock
// needs the instruction before decoded. pc points at the byte after the
// ModRM byte.
template <AluOp op>
[[gnu::noinline]] const uint8_t* op_br8_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint32_t a = decode_ea(m, modrm, pc);
  const uint32_t r = alu<op, 8>(m, read_byte(m, a), reg_byte(m, modrm));
  if constexpr (op != AluOp::Cmp) {
    write_byte(m, a, static_cast<uint8_t>(r));
    m.cpu.ICount -= cycles::ALU_MEM_REG;
  } else {
    m.cpu.ICount -= cycles::CMP_MEM_REG;
  }
  return pc;
}

template <AluOp op>
[[gnu::noinline]] const uint8_t* op_wr16_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  decode_ea(m, modrm, pc);
  const uint32_t r = alu<op, 16>(m, read_ea_word_again(m), reg_word(m, modrm));
  if constexpr (op != AluOp::Cmp) {
    write_ea_word_again(m, static_cast<uint16_t>(r));
    m.cpu.ICount -= cycles::ALU_MEM_REG;
  } else {
    m.cpu.ICount -= cycles::CMP_MEM_REG;
  }
  return pc;
}

// r8 op= r/m8: 2 cycles with a memory operand, 1 with a register.
template <AluOp op>
inline void op_r8b_from(Machine& m, uint8_t modrm, uint8_t src) {
  uint8_t& dst = reg_byte(m, modrm);
  const uint32_t r = alu<op, 8>(m, dst, src);
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
}

template <AluOp op>
[[gnu::noinline]] const uint8_t* op_r8b_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  op_r8b_from<op>(m, modrm, read_byte(m, decode_ea(m, modrm, pc)));
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}

template <AluOp op>
inline void op_r16w_from(Machine& m, uint8_t modrm, uint16_t src) {
  uint16_t& dst = reg_word(m, modrm);
  const uint32_t r = alu<op, 16>(m, dst, src);
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
}

template <AluOp op>
[[gnu::noinline]] const uint8_t* op_r16w_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  decode_ea(m, modrm, pc);
  op_r16w_from<op>(m, modrm, read_ea_word_again(m));
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}

// The memory forms fixed to one address form each (forms_by_modrm): the
// address formed inline, a store at the end made as the tail call. An
// interlock that needs the instruction before decoded is left to the
// general memory form.
template <AluOp op, uint8_t form>
const uint8_t* op_br8_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return op_br8_memory<op>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint32_t r = alu<op, 8>(m, read_byte(m, a), reg_byte(m, modrm));
  if constexpr (op != AluOp::Cmp) {
    m.cpu.ICount -= cycles::ALU_MEM_REG;
    return write_byte_then(m, a, static_cast<uint8_t>(r), pc);
  }
  m.cpu.ICount -= cycles::CMP_MEM_REG;
  return pc;
}
template <AluOp op, uint8_t form>
const uint8_t* op_wr16_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return op_wr16_memory<op>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint32_t r = alu<op, 16>(m, read_operand_word(m, a), reg_word(m, modrm));
  if constexpr (op != AluOp::Cmp) {
    m.cpu.ICount -= cycles::ALU_MEM_REG;
    return write_operand_word_then(m, a, static_cast<uint16_t>(r), pc);
  }
  m.cpu.ICount -= cycles::CMP_MEM_REG;
  return pc;
}
template <AluOp op, uint8_t form>
const uint8_t* op_r8b_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return op_r8b_memory<op>(m, modrm, pc);
  op_r8b_from<op>(m, modrm, read_byte(m, operand_address<form>(m, pc)));
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}
template <AluOp op, uint8_t form>
const uint8_t* op_r16w_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return op_r16w_memory<op>(m, modrm, pc);
  op_r16w_from<op>(m, modrm, read_operand_word(m, operand_address<form>(m, pc)));
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}

enum class Encoding { ToRmByte, ToRmWord, ToRegByte, ToRegWord };
template <AluOp op, Encoding e>
struct AluMemoryForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr uint8_t f = address_form(modrm);
    if constexpr (e == Encoding::ToRmByte) return op_br8_memory_at<op, f>;
    if constexpr (e == Encoding::ToRmWord) return op_wr16_memory_at<op, f>;
    if constexpr (e == Encoding::ToRegByte) return op_r8b_memory_at<op, f>;
    if constexpr (e == Encoding::ToRegWord) return op_r16w_memory_at<op, f>;
  }
};

// The register forms, one per ModRM byte, so that both registers are
// constants in the handler.
template <AluOp op, Encoding e, uint8_t modrm>
const uint8_t* op_register_form(Machine& m, uint8_t, const uint8_t* pc) {
  if constexpr (e == Encoding::ToRmByte) {
    uint8_t& dst = rm_reg_byte(m, modrm);
    const uint32_t r = alu<op, 8>(m, dst, reg_byte(m, modrm));
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
  } else if constexpr (e == Encoding::ToRmWord) {
    uint16_t& dst = rm_reg_word(m, modrm);
    const uint32_t r = alu<op, 16>(m, dst, reg_word(m, modrm));
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
  } else if constexpr (e == Encoding::ToRegByte) {
    op_r8b_from<op>(m, modrm, rm_reg_byte(m, modrm));
  } else {
    op_r16w_from<op>(m, modrm, rm_reg_word(m, modrm));
  }
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

// Every form of an encoding, chosen from one table by the ModRM byte: the
// register forms above, the memory forms fixed to their address form.
template <AluOp op, Encoding e>
struct AluForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    if constexpr (modrm >= 0xC0) {
      return op_register_form<op, e, static_cast<uint8_t>(modrm)>;
    } else {
      return AluMemoryForms<op, e>::template form<modrm>();
    }
  }
};
template <AluOp op, Encoding e>
constexpr std::array<GroupForm, 256> ALU_FORMS = forms_by_modrm<AluForms<op, e>>();

template <AluOp op, Encoding e>
inline const uint8_t* op_modrm(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, ALU_FORMS<op, e>);
}
template <AluOp op>
inline const uint8_t* op_br8(Machine& m, const uint8_t* pc) {
  return op_modrm<op, Encoding::ToRmByte>(m, pc);
}
template <AluOp op>
inline const uint8_t* op_wr16(Machine& m, const uint8_t* pc) {
  return op_modrm<op, Encoding::ToRmWord>(m, pc);
}
template <AluOp op>
inline const uint8_t* op_r8b(Machine& m, const uint8_t* pc) {
  return op_modrm<op, Encoding::ToRegByte>(m, pc);
}
template <AluOp op>
inline const uint8_t* op_r16w(Machine& m, const uint8_t* pc) {
  return op_modrm<op, Encoding::ToRegWord>(m, pc);
}

template <AluOp op>
inline const uint8_t* op_ald8(Machine& m, const uint8_t* pc) {
  const uint8_t src = fetch(pc);
  const uint32_t r = alu<op, 8>(m, breg(m, AL), src);
  if constexpr (op != AluOp::Cmp) breg(m, AL) = static_cast<uint8_t>(r);
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

template <AluOp op>
inline const uint8_t* op_axd16(Machine& m, const uint8_t* pc) {
  const uint16_t src = fetch_word(pc);
  const uint32_t r = alu<op, 16>(m, m.cpu.I.regs[AX], src);
  if constexpr (op != AluOp::Cmp) m.cpu.I.regs[AX] = static_cast<uint16_t>(r);
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

// Groups 0x80-0x83: the register field picks the operation; the immediate
// follows the ModRM byte and any displacement. CMP costs 3 here too. Each
// operation has a register handler and a memory handler per address form,
// chosen from a table by the ModRM byte (forms_by_modrm).
template <unsigned W, bool signExtendedByte>
inline uint32_t group1_immediate(const uint8_t*& pc) {
  if constexpr (W == 8) {
    return fetch(pc);
  } else if constexpr (signExtendedByte) {
    return static_cast<uint16_t>(static_cast<int8_t>(fetch(pc)));
  } else {
    return fetch_word(pc);
  }
}

template <AluOp op, unsigned W, bool signExtendedByte>
const uint8_t* group1_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint32_t a = decode_ea(m, modrm, pc);
  const uint32_t s = group1_immediate<W, signExtendedByte>(pc);
  if constexpr (W == 8) {
    const uint32_t r = alu<op, 8>(m, read_byte(m, a), s);
    if constexpr (op != AluOp::Cmp) write_byte(m, a, static_cast<uint8_t>(r));
  } else {
    const uint32_t r = alu<op, 16>(m, read_ea_word_again(m), s);
    if constexpr (op != AluOp::Cmp) write_ea_word_again(m, static_cast<uint16_t>(r));
  }
  m.cpu.ICount -= cycles::ALU_MEM_IMM;
  return pc;
}

// The memory form fixed to one address form: the address formed inline,
// the store at its end made as the handler's tail call.
template <AluOp op, unsigned W, bool signExtendedByte, uint8_t form>
const uint8_t* group1_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]]
    return group1_memory<op, W, signExtendedByte>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint32_t s = group1_immediate<W, signExtendedByte>(pc);
  m.cpu.ICount -= cycles::ALU_MEM_IMM;
  if constexpr (W == 8) {
    const uint32_t r = alu<op, 8>(m, read_byte(m, a), s);
    if constexpr (op != AluOp::Cmp) return write_byte_then(m, a, static_cast<uint8_t>(r), pc);
  } else {
    const uint32_t r = alu<op, 16>(m, read_operand_word(m, a), s);
    if constexpr (op != AluOp::Cmp)
      return write_operand_word_then(m, a, static_cast<uint16_t>(r), pc);
  }
  return pc;
}

// The register forms are fixed to their register as well, one per ModRM
// byte, so that none looks its register up while it runs.
template <AluOp op, unsigned W, bool signExtendedByte, uint8_t modrm>
const uint8_t* group1_register(Machine& m, uint8_t, const uint8_t* pc) {
  const uint32_t s = group1_immediate<W, signExtendedByte>(pc);
  if constexpr (W == 8) {
    uint8_t& dst = rm_reg_byte(m, modrm);
    const uint32_t r = alu<op, 8>(m, dst, s);
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
  } else {
    uint16_t& dst = rm_reg_word(m, modrm);
    const uint32_t r = alu<op, 16>(m, dst, s);
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
  }
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

// The form for each ModRM byte; AluOp is in register-field order.
template <unsigned W, bool signExtendedByte>
struct Group1Forms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr auto op = static_cast<AluOp>((modrm >> 3) & 7);
    if constexpr (modrm >= 0xC0) {
      return group1_register<op, W, signExtendedByte, static_cast<uint8_t>(modrm)>;
    } else {
      return group1_memory_at<op, W, signExtendedByte, address_form(modrm)>;
    }
  }
};
template <unsigned W, bool signExtendedByte>
constexpr std::array<GroupForm, 256> GROUP1 = forms_by_modrm<Group1Forms<W, signExtendedByte>>();

template <unsigned W, bool signExtendedByte>
inline const uint8_t* group1(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, GROUP1<W, signExtendedByte>);
}

template <WordReg r>
inline const uint8_t* inc_reg(Machine& m, const uint8_t* pc) {
  m.cpu.I.regs[r] = static_cast<uint16_t>(flags_inc<16>(m, m.cpu.I.regs[r]));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
template <WordReg r>
inline const uint8_t* dec_reg(Machine& m, const uint8_t* pc) {
  m.cpu.I.regs[r] = static_cast<uint16_t>(flags_dec<16>(m, m.cpu.I.regs[r]));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

}  // namespace

const uint8_t* i_add_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Add>(m, pc); }
const uint8_t* i_add_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Add>(m, pc); }
const uint8_t* i_add_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Add>(m, pc); }
const uint8_t* i_add_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Add>(m, pc); }
const uint8_t* i_add_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Add>(m, pc); }
const uint8_t* i_add_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Add>(m, pc); }

const uint8_t* i_or_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Or>(m, pc); }
const uint8_t* i_or_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Or>(m, pc); }
const uint8_t* i_or_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Or>(m, pc); }
const uint8_t* i_or_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Or>(m, pc); }
const uint8_t* i_or_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Or>(m, pc); }
const uint8_t* i_or_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Or>(m, pc); }

const uint8_t* i_adc_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Adc>(m, pc); }
const uint8_t* i_adc_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Adc>(m, pc); }
const uint8_t* i_adc_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Adc>(m, pc); }
const uint8_t* i_adc_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Adc>(m, pc); }
const uint8_t* i_adc_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Adc>(m, pc); }
const uint8_t* i_adc_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Adc>(m, pc); }

const uint8_t* i_sbb_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Sbb>(m, pc); }
const uint8_t* i_sbb_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Sbb>(m, pc); }
const uint8_t* i_sbb_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Sbb>(m, pc); }
const uint8_t* i_sbb_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Sbb>(m, pc); }
const uint8_t* i_sbb_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Sbb>(m, pc); }
const uint8_t* i_sbb_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Sbb>(m, pc); }

const uint8_t* i_and_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::And>(m, pc); }
const uint8_t* i_and_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::And>(m, pc); }
const uint8_t* i_and_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::And>(m, pc); }
const uint8_t* i_and_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::And>(m, pc); }
const uint8_t* i_and_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::And>(m, pc); }
const uint8_t* i_and_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::And>(m, pc); }

const uint8_t* i_sub_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Sub>(m, pc); }
const uint8_t* i_sub_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Sub>(m, pc); }
const uint8_t* i_sub_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Sub>(m, pc); }
const uint8_t* i_sub_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Sub>(m, pc); }
const uint8_t* i_sub_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Sub>(m, pc); }
const uint8_t* i_sub_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Sub>(m, pc); }

const uint8_t* i_xor_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Xor>(m, pc); }
const uint8_t* i_xor_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Xor>(m, pc); }
const uint8_t* i_xor_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Xor>(m, pc); }
const uint8_t* i_xor_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Xor>(m, pc); }
const uint8_t* i_xor_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Xor>(m, pc); }
const uint8_t* i_xor_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Xor>(m, pc); }

const uint8_t* i_cmp_br8(Machine& m, const uint8_t* pc) { return op_br8<AluOp::Cmp>(m, pc); }
const uint8_t* i_cmp_wr16(Machine& m, const uint8_t* pc) { return op_wr16<AluOp::Cmp>(m, pc); }
const uint8_t* i_cmp_r8b(Machine& m, const uint8_t* pc) { return op_r8b<AluOp::Cmp>(m, pc); }
const uint8_t* i_cmp_r16w(Machine& m, const uint8_t* pc) { return op_r16w<AluOp::Cmp>(m, pc); }
const uint8_t* i_cmp_ald8(Machine& m, const uint8_t* pc) { return op_ald8<AluOp::Cmp>(m, pc); }
const uint8_t* i_cmp_axd16(Machine& m, const uint8_t* pc) { return op_axd16<AluOp::Cmp>(m, pc); }

const uint8_t* i_80pre(Machine& m, const uint8_t* pc) { return group1<8, false>(m, pc); }
const uint8_t* i_81pre(Machine& m, const uint8_t* pc) { return group1<16, false>(m, pc); }
const uint8_t* i_82pre(Machine& m, const uint8_t* pc) { return group1<8, false>(m, pc); }
const uint8_t* i_83pre(Machine& m, const uint8_t* pc) { return group1<16, true>(m, pc); }

namespace {

// The memory forms out of line, so that the register forms need no stack
// frame.
[[gnu::noinline]] const uint8_t* test_br8_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint8_t src = reg_byte(m, modrm);
  flags_logic<8>(m, read_rm_byte(m, modrm, pc) & src);
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}
[[gnu::noinline]] const uint8_t* test_wr16_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint16_t src = reg_word(m, modrm);
  flags_logic<16>(m, read_rm_word(m, modrm, pc) & src);
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}

// The memory forms fixed to one address form each, the address formed
// inline.
template <unsigned W, uint8_t form>
const uint8_t* test_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if constexpr (W == 8) {
    if (!charge_address_quickly<form>(m)) [[unlikely]] return test_br8_memory(m, modrm, pc);
    flags_logic<8>(m, read_byte(m, operand_address<form>(m, pc)) & reg_byte(m, modrm));
  } else {
    if (!charge_address_quickly<form>(m)) [[unlikely]] return test_wr16_memory(m, modrm, pc);
    flags_logic<16>(m, read_operand_word(m, operand_address<form>(m, pc)) & reg_word(m, modrm));
  }
  m.cpu.ICount -= cycles::ALU_REG_MEM;
  return pc;
}
template <unsigned W>
struct TestMemoryForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    return test_memory_at<W, address_form(modrm)>;
  }
};
template <unsigned W>
constexpr std::array<GroupForm, 192> TEST_MEMORY_FORMS = memory_forms_by_modrm<TestMemoryForms<W>>();

}  // namespace

const uint8_t* i_test_br8(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return TEST_MEMORY_FORMS<8>[modrm](m, pc);
  flags_logic<8>(m, rm_reg_byte(m, modrm) & reg_byte(m, modrm));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
const uint8_t* i_test_wr16(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return TEST_MEMORY_FORMS<16>[modrm](m, pc);
  flags_logic<16>(m, rm_reg_word(m, modrm) & reg_word(m, modrm));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
const uint8_t* i_test_ald8(Machine& m, const uint8_t* pc) {
  flags_logic<8>(m, breg(m, AL) & fetch(pc));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
const uint8_t* i_test_axd16(Machine& m, const uint8_t* pc) {
  flags_logic<16>(m, m.cpu.I.regs[AX] & fetch_word(pc));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

const uint8_t* i_inc_ax(Machine& m, const uint8_t* pc) { return inc_reg<AX>(m, pc); }
const uint8_t* i_inc_cx(Machine& m, const uint8_t* pc) { return inc_reg<CX>(m, pc); }
const uint8_t* i_inc_dx(Machine& m, const uint8_t* pc) { return inc_reg<DX>(m, pc); }
const uint8_t* i_inc_bx(Machine& m, const uint8_t* pc) { return inc_reg<BX>(m, pc); }
const uint8_t* i_inc_sp(Machine& m, const uint8_t* pc) { return inc_reg<SP>(m, pc); }
const uint8_t* i_inc_bp(Machine& m, const uint8_t* pc) { return inc_reg<BP>(m, pc); }
const uint8_t* i_inc_si(Machine& m, const uint8_t* pc) { return inc_reg<SI>(m, pc); }
const uint8_t* i_inc_di(Machine& m, const uint8_t* pc) { return inc_reg<DI>(m, pc); }

const uint8_t* i_dec_ax(Machine& m, const uint8_t* pc) { return dec_reg<AX>(m, pc); }
const uint8_t* i_dec_cx(Machine& m, const uint8_t* pc) { return dec_reg<CX>(m, pc); }
const uint8_t* i_dec_dx(Machine& m, const uint8_t* pc) { return dec_reg<DX>(m, pc); }
const uint8_t* i_dec_bx(Machine& m, const uint8_t* pc) { return dec_reg<BX>(m, pc); }
const uint8_t* i_dec_sp(Machine& m, const uint8_t* pc) { return dec_reg<SP>(m, pc); }
const uint8_t* i_dec_bp(Machine& m, const uint8_t* pc) { return dec_reg<BP>(m, pc); }
const uint8_t* i_dec_si(Machine& m, const uint8_t* pc) { return dec_reg<SI>(m, pc); }
const uint8_t* i_dec_di(Machine& m, const uint8_t* pc) { return dec_reg<DI>(m, pc); }

const uint8_t* i_clc(Machine& m, const uint8_t* pc) {
  m.cpu.I.carry_value = 0;
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}
const uint8_t* i_stc(Machine& m, const uint8_t* pc) {
  m.cpu.I.carry_value = 1;
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}
const uint8_t* i_cmc(Machine& m, const uint8_t* pc) {
  m.cpu.I.carry_value ^= 1;
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}

// Group 4: INC and DEC of a byte; fields 2 to 6 are the group 5 operations
// on a word operand (FE F0 pushes all of AX). Field 7, not characterised on
// the hardware, is charged as an undefined opcode after its ModRM operand is
// decoded, so that a run of such bytes still consumes the slice.
// Each field and form has a handler of its own, chosen from a table by the
// ModRM byte, so that the register forms need no stack frame.
namespace {

template <bool decrement>
inline uint32_t inc_or_dec_byte(Machine& m, uint8_t v) {
  return decrement ? flags_dec<8>(m, v) : flags_inc<8>(m, v);
}
template <bool decrement, uint8_t modrm>
const uint8_t* inc_dec_byte_register(Machine& m, uint8_t, const uint8_t* pc) {
  uint8_t& r = rm_reg_byte(m, modrm);
  r = static_cast<uint8_t>(inc_or_dec_byte<decrement>(m, r));
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
template <bool decrement>
const uint8_t* inc_dec_byte_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint8_t v = read_rm_byte(m, modrm, pc);
  write_rm_byte_again(m, modrm, static_cast<uint8_t>(inc_or_dec_byte<decrement>(m, v)));
  m.cpu.ICount -= cycles::INC_DEC_MEM;
  return pc;
}
const uint8_t* group4_undefined(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (modrm < 0xC0) decode_ea(m, modrm, pc);
  m.cpu.ICount -= cycles::UNDEFINED;
  return pc;
}
// INC and DEC of a memory byte, fixed to one address form.
template <bool decrement, uint8_t form>
const uint8_t* inc_dec_byte_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]]
    return inc_dec_byte_memory<decrement>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint32_t r = inc_or_dec_byte<decrement>(m, read_byte(m, a));
  m.cpu.ICount -= cycles::INC_DEC_MEM;
  return write_byte_then(m, a, static_cast<uint8_t>(r), pc);
}
// The form for each ModRM byte: INC and DEC (fields 0 and 1), a register
// form fixed to its register; group 5 on a word for fields 2-6.
struct Group4Forms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr int field = (modrm >> 3) & 7;
    if constexpr (field == 7) {
      return group4_undefined;
    } else if constexpr (field > 1) {
      return group5;
    } else if constexpr (modrm >= 0xC0) {
      return inc_dec_byte_register<field == 1, static_cast<uint8_t>(modrm)>;
    } else {
      return inc_dec_byte_memory_at<field == 1, address_form(modrm)>;
    }
  }
};
constexpr std::array<GroupForm, 256> GROUP4 = forms_by_modrm<Group4Forms>();

}  // namespace

const uint8_t* i_fepre(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, GROUP4);
}

namespace {

// The steps of the form tables above, by ModRM byte (run_step.h).
template <AluOp op, Encoding e>
constexpr std::array<NecRunStepFunction*, 256> ALU_RUN_STEPS =
    run_forms_by_modrm<AluForms<op, e>,
                       static_cast<uint8_t>(static_cast<int>(op) << 3 | static_cast<int>(e))>();
// 0x82 takes 0x80's.
template <unsigned W, bool signExtendedByte>
constexpr std::array<NecRunStepFunction*, 256> GROUP1_RUN_STEPS =
    run_forms_by_modrm<Group1Forms<W, signExtendedByte>,
                       W == 8 ? 0x80 : signExtendedByte ? 0x83 : 0x81>();
constexpr std::array<NecRunStepFunction*, 256> GROUP4_RUN_STEPS = run_forms_by_modrm<Group4Forms, 0xFE>();

}  // namespace

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* alu_run_step(uint8_t op, uint8_t modrm, bool notesPrevious) {
  switch (op) {
    case 0x00: return ALU_RUN_STEPS<AluOp::Add, Encoding::ToRmByte>[modrm];  // ADD r/m8, r8
    case 0x01: return ALU_RUN_STEPS<AluOp::Add, Encoding::ToRmWord>[modrm];  // ADD r/m16, r16
    case 0x02: return ALU_RUN_STEPS<AluOp::Add, Encoding::ToRegByte>[modrm];  // ADD r8, r/m8
    case 0x03: return ALU_RUN_STEPS<AluOp::Add, Encoding::ToRegWord>[modrm];  // ADD r16, r/m16
    case 0x04: return run_handler_step<i_add_ald8, false>(notesPrevious);  // ADD AL, imm8
    case 0x05: return run_handler_step<i_add_axd16, false>(notesPrevious);  // ADD AX, imm16
    case 0x08: return ALU_RUN_STEPS<AluOp::Or, Encoding::ToRmByte>[modrm];  // OR r/m8, r8
    case 0x09: return ALU_RUN_STEPS<AluOp::Or, Encoding::ToRmWord>[modrm];  // OR r/m16, r16
    case 0x0A: return ALU_RUN_STEPS<AluOp::Or, Encoding::ToRegByte>[modrm];  // OR r8, r/m8
    case 0x0B: return ALU_RUN_STEPS<AluOp::Or, Encoding::ToRegWord>[modrm];  // OR r16, r/m16
    case 0x0C: return run_handler_step<i_or_ald8, false>(notesPrevious);  // OR AL, imm8
    case 0x0D: return run_handler_step<i_or_axd16, false>(notesPrevious);  // OR AX, imm16
    case 0x10: return ALU_RUN_STEPS<AluOp::Adc, Encoding::ToRmByte>[modrm];  // ADC r/m8, r8
    case 0x11: return ALU_RUN_STEPS<AluOp::Adc, Encoding::ToRmWord>[modrm];  // ADC r/m16, r16
    case 0x12: return ALU_RUN_STEPS<AluOp::Adc, Encoding::ToRegByte>[modrm];  // ADC r8, r/m8
    case 0x13: return ALU_RUN_STEPS<AluOp::Adc, Encoding::ToRegWord>[modrm];  // ADC r16, r/m16
    case 0x14: return run_handler_step<i_adc_ald8, false>(notesPrevious);  // ADC AL, imm8
    case 0x15: return run_handler_step<i_adc_axd16, false>(notesPrevious);  // ADC AX, imm16
    case 0x18: return ALU_RUN_STEPS<AluOp::Sbb, Encoding::ToRmByte>[modrm];  // SBB r/m8, r8
    case 0x19: return ALU_RUN_STEPS<AluOp::Sbb, Encoding::ToRmWord>[modrm];  // SBB r/m16, r16
    case 0x1A: return ALU_RUN_STEPS<AluOp::Sbb, Encoding::ToRegByte>[modrm];  // SBB r8, r/m8
    case 0x1B: return ALU_RUN_STEPS<AluOp::Sbb, Encoding::ToRegWord>[modrm];  // SBB r16, r/m16
    case 0x1C: return run_handler_step<i_sbb_ald8, false>(notesPrevious);  // SBB AL, imm8
    case 0x1D: return run_handler_step<i_sbb_axd16, false>(notesPrevious);  // SBB AX, imm16
    case 0x20: return ALU_RUN_STEPS<AluOp::And, Encoding::ToRmByte>[modrm];  // AND r/m8, r8
    case 0x21: return ALU_RUN_STEPS<AluOp::And, Encoding::ToRmWord>[modrm];  // AND r/m16, r16
    case 0x22: return ALU_RUN_STEPS<AluOp::And, Encoding::ToRegByte>[modrm];  // AND r8, r/m8
    case 0x23: return ALU_RUN_STEPS<AluOp::And, Encoding::ToRegWord>[modrm];  // AND r16, r/m16
    case 0x24: return run_handler_step<i_and_ald8, false>(notesPrevious);  // AND AL, imm8
    case 0x25: return run_handler_step<i_and_axd16, false>(notesPrevious);  // AND AX, imm16
    case 0x28: return ALU_RUN_STEPS<AluOp::Sub, Encoding::ToRmByte>[modrm];  // SUB r/m8, r8
    case 0x29: return ALU_RUN_STEPS<AluOp::Sub, Encoding::ToRmWord>[modrm];  // SUB r/m16, r16
    case 0x2A: return ALU_RUN_STEPS<AluOp::Sub, Encoding::ToRegByte>[modrm];  // SUB r8, r/m8
    case 0x2B: return ALU_RUN_STEPS<AluOp::Sub, Encoding::ToRegWord>[modrm];  // SUB r16, r/m16
    case 0x2C: return run_handler_step<i_sub_ald8, false>(notesPrevious);  // SUB AL, imm8
    case 0x2D: return run_handler_step<i_sub_axd16, false>(notesPrevious);  // SUB AX, imm16
    case 0x30: return ALU_RUN_STEPS<AluOp::Xor, Encoding::ToRmByte>[modrm];  // XOR r/m8, r8
    case 0x31: return ALU_RUN_STEPS<AluOp::Xor, Encoding::ToRmWord>[modrm];  // XOR r/m16, r16
    case 0x32: return ALU_RUN_STEPS<AluOp::Xor, Encoding::ToRegByte>[modrm];  // XOR r8, r/m8
    case 0x33: return ALU_RUN_STEPS<AluOp::Xor, Encoding::ToRegWord>[modrm];  // XOR r16, r/m16
    case 0x34: return run_handler_step<i_xor_ald8, false>(notesPrevious);  // XOR AL, imm8
    case 0x35: return run_handler_step<i_xor_axd16, false>(notesPrevious);  // XOR AX, imm16
    case 0x38: return ALU_RUN_STEPS<AluOp::Cmp, Encoding::ToRmByte>[modrm];  // CMP r/m8, r8
    case 0x39: return ALU_RUN_STEPS<AluOp::Cmp, Encoding::ToRmWord>[modrm];  // CMP r/m16, r16
    case 0x3A: return ALU_RUN_STEPS<AluOp::Cmp, Encoding::ToRegByte>[modrm];  // CMP r8, r/m8
    case 0x3B: return ALU_RUN_STEPS<AluOp::Cmp, Encoding::ToRegWord>[modrm];  // CMP r16, r/m16
    case 0x3C: return run_handler_step<i_cmp_ald8, false>(notesPrevious);  // CMP AL, imm8
    case 0x3D: return run_handler_step<i_cmp_axd16, false>(notesPrevious);  // CMP AX, imm16
    case 0x40: return run_handler_step<i_inc_ax, false>(notesPrevious);  // INC AX
    case 0x41: return run_handler_step<i_inc_cx, false>(notesPrevious);  // INC CX
    case 0x42: return run_handler_step<i_inc_dx, false>(notesPrevious);  // INC DX
    case 0x43: return run_handler_step<i_inc_bx, false>(notesPrevious);  // INC BX
    case 0x44: return run_handler_step<i_inc_sp, false>(notesPrevious);  // INC SP
    case 0x45: return run_handler_step<i_inc_bp, false>(notesPrevious);  // INC BP
    case 0x46: return run_handler_step<i_inc_si, false>(notesPrevious);  // INC SI
    case 0x47: return run_handler_step<i_inc_di, false>(notesPrevious);  // INC DI
    case 0x48: return run_handler_step<i_dec_ax, false>(notesPrevious);  // DEC AX
    case 0x49: return run_handler_step<i_dec_cx, false>(notesPrevious);  // DEC CX
    case 0x4A: return run_handler_step<i_dec_dx, false>(notesPrevious);  // DEC DX
    case 0x4B: return run_handler_step<i_dec_bx, false>(notesPrevious);  // DEC BX
    case 0x4C: return run_handler_step<i_dec_sp, false>(notesPrevious);  // DEC SP
    case 0x4D: return run_handler_step<i_dec_bp, false>(notesPrevious);  // DEC BP
    case 0x4E: return run_handler_step<i_dec_si, false>(notesPrevious);  // DEC SI
    case 0x4F: return run_handler_step<i_dec_di, false>(notesPrevious);  // DEC DI
    case 0x80: return GROUP1_RUN_STEPS<8, false>[modrm];  // group 1: op r/m8, imm8
    case 0x81: return GROUP1_RUN_STEPS<16, false>[modrm];  // group 1: op r/m16, imm16
    case 0x82: return GROUP1_RUN_STEPS<8, false>[modrm];  // group 1: op r/m8, imm8 (as 0x80)
    case 0x83: return GROUP1_RUN_STEPS<16, true>[modrm];  // group 1: op r/m16, imm8 sign-extended
    case 0x84: return run_handler_step<i_test_br8>(notesPrevious);  // TEST r/m8, r8
    case 0x85: return run_handler_step<i_test_wr16>(notesPrevious);  // TEST r/m16, r16
    case 0xA8: return run_handler_step<i_test_ald8, false>(notesPrevious);  // TEST AL, imm8
    case 0xA9: return run_handler_step<i_test_axd16, false>(notesPrevious);  // TEST AX, imm16
    case 0xF5: return run_handler_step<i_cmc, false>(notesPrevious);  // CMC
    case 0xF8: return run_handler_step<i_clc, false>(notesPrevious);  // CLC
    case 0xF9: return run_handler_step<i_stc, false>(notesPrevious);  // STC
    case 0xFE: return GROUP4_RUN_STEPS[modrm];  // group 4: INC r/m8, DEC r/m8, /2-/6 as group 5 on r/m16, undefined (/7)
    default: return nullptr;
  }
}
