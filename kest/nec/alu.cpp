// ADD, OR, ADC, SBB, AND, SUB, XOR and CMP in their six encodings and the
// immediate groups 0x80-0x83, TEST, INC and DEC of a word register, and the
// carry-flag instructions.
#include "kest/nec/alu.h"

#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"

namespace {

// r/m8 op= r8: 3 cycles with a memory operand (CMP 2, it writes nothing), 1
// with a register.
// The memory forms live out of line so that the register forms, the common
// case, need no stack frame.
template <AluOp op>
[[gnu::noinline]] void op_br8_memory(uint8_t m) {
  // The address is worked out once and serves both the read and the write; GetEA also takes
  // displacement bytes from the instruction stream, so a second call would eat into the next
  // instruction.
  const uint32_t a = GetEA[m]();
  const uint32_t r = alu<op, 8>(read_byte(a), reg_byte(m));
  // CMP wants the flags alone, so its store is dropped at compile time.
  if constexpr (op != AluOp::Cmp) {
    write_byte(a, static_cast<uint8_t>(r));
    nec_ICount -= 3;
  } else {
    nec_ICount -= 2;
  }
}

template <AluOp op>
inline void op_br8() {
  const uint8_t m = fetch();
  // The top two bits of the ModRM byte are 11 for a register operand, so values below 0xC0 are
  // memory. For 0xC8, binary 11 001 000, reg_byte picks register 1 and rm_reg_byte register 0.
  if (m < 0xC0) return op_br8_memory<op>(m);
  // A reference, so the same register is read and then written. With source and destination alike,
  // as in SUB AL,AL, alu has taken both values before the store.
  uint8_t& dst = rm_reg_byte(m);
  const uint32_t r = alu<op, 8>(dst, reg_byte(m));
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
  nec_ICount -= 1;
}

template <AluOp op>
[[gnu::noinline]] void op_wr16_memory(uint8_t m) {
  const uint32_t a = GetEA[m]();
  const uint32_t r = alu<op, 16>(read_word(a), reg_word(m));
  if constexpr (op != AluOp::Cmp) {
    write_word(a, static_cast<uint16_t>(r));
    nec_ICount -= 3;
  } else {
    nec_ICount -= 2;
  }
}

template <AluOp op>
inline void op_wr16() {
  const uint8_t m = fetch();
  if (m < 0xC0) return op_wr16_memory<op>(m);
  uint16_t& dst = rm_reg_word(m);
  const uint32_t r = alu<op, 16>(dst, reg_word(m));
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
  nec_ICount -= 1;
}

// r8 op= r/m8: 2 cycles with a memory operand, 1 with a register.
template <AluOp op>
inline void op_r8b_from(uint8_t m, uint8_t src) {
  uint8_t& dst = reg_byte(m);
  const uint32_t r = alu<op, 8>(dst, src);
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
}

// The memory operand is only read, so CMP costs the same here as the other operations, unlike in
// op_br8_memory.
template <AluOp op>
[[gnu::noinline]] void op_r8b_memory(uint8_t m) {
  op_r8b_from<op>(m, read_byte(GetEA[m]()));
  nec_ICount -= 2;
}

template <AluOp op>
inline void op_r8b() {
  const uint8_t m = fetch();
  if (m < 0xC0) return op_r8b_memory<op>(m);
  op_r8b_from<op>(m, rm_reg_byte(m));
  nec_ICount -= 1;
}

template <AluOp op>
inline void op_r16w_from(uint8_t m, uint16_t src) {
  uint16_t& dst = reg_word(m);
  const uint32_t r = alu<op, 16>(dst, src);
  if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
}

template <AluOp op>
[[gnu::noinline]] void op_r16w_memory(uint8_t m) {
  op_r16w_from<op>(m, read_word(GetEA[m]()));
  nec_ICount -= 2;
}

template <AluOp op>
inline void op_r16w() {
  const uint8_t m = fetch();
  if (m < 0xC0) return op_r16w_memory<op>(m);
  op_r16w_from<op>(m, rm_reg_word(m));
  nec_ICount -= 1;
}

// No ModRM byte here: the immediate follows the opcode directly and the register is fixed as AL.
template <AluOp op>
inline void op_ald8() {
  const uint8_t src = fetch();
  const uint32_t r = alu<op, 8>(breg(AL), src);
  if constexpr (op != AluOp::Cmp) breg(AL) = static_cast<uint8_t>(r);
  nec_ICount -= 1;
}

// As op_ald8, with AX and a two-byte immediate.
template <AluOp op>
inline void op_axd16() {
  const uint16_t src = fetch_word();
  const uint32_t r = alu<op, 16>(I.regs[AX], src);
  if constexpr (op != AluOp::Cmp) I.regs[AX] = static_cast<uint16_t>(r);
  nec_ICount -= 1;
}

// Groups 0x80-0x83: the register field picks the operation; the immediate
// follows the ModRM byte and any displacement. CMP costs 3 here too. Each
// operation has a handler of its own, chosen from a table by the field, so
// that none of them decides the operation at run time.
template <unsigned W, bool signExtendedByte>
inline uint32_t group1_immediate() {
  if constexpr (W == 8) {
    return fetch();
  } else if constexpr (signExtendedByte) {
    // Through int8_t the sign of the byte fills the upper half; the cast to uint16_t keeps bits 16
    // and up clear in the returned value. 0x7F gives 0x007F and 0xFE gives 0xFFFE, which is -2 to
    // a word ADD.
    return static_cast<uint16_t>(static_cast<int8_t>(fetch()));
  } else {
    return fetch_word();
  }
}

template <AluOp op, unsigned W, bool signExtendedByte>
[[gnu::noinline]] void group1_memory(uint8_t m) {
  // Must precede the fetch of the immediate: the displacement comes first in the instruction, and
  // the other order would mix the two up.
  const uint32_t a = GetEA[m]();
  const uint32_t s = group1_immediate<W, signExtendedByte>();
  if constexpr (W == 8) {
    const uint32_t r = alu<op, 8>(read_byte(a), s);
    if constexpr (op != AluOp::Cmp) write_byte(a, static_cast<uint8_t>(r));
  } else {
    const uint32_t r = alu<op, 16>(read_word(a), s);
    if constexpr (op != AluOp::Cmp) write_word(a, static_cast<uint16_t>(r));
  }
  nec_ICount -= 3;
}

template <AluOp op, unsigned W, bool signExtendedByte>
void group1_form(uint8_t m) {
  // GROUP1 is indexed by operation alone, so memory against register is settled here.
  if (m < 0xC0) return group1_memory<op, W, signExtendedByte>(m);
  const uint32_t s = group1_immediate<W, signExtendedByte>();
  if constexpr (W == 8) {
    uint8_t& dst = rm_reg_byte(m);
    const uint32_t r = alu<op, 8>(dst, s);
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint8_t>(r);
  } else {
    uint16_t& dst = rm_reg_word(m);
    const uint32_t r = alu<op, 16>(dst, s);
    if constexpr (op != AluOp::Cmp) dst = static_cast<uint16_t>(r);
  }
  nec_ICount -= 1;
}

using GroupForm = void (*)(uint8_t);

// Indexed by the register field, in the order of AluOp.
template <unsigned W, bool signExtendedByte>
constexpr GroupForm GROUP1[8] = {
    group1_form<AluOp::Add, W, signExtendedByte>, group1_form<AluOp::Or, W, signExtendedByte>,
    group1_form<AluOp::Adc, W, signExtendedByte>, group1_form<AluOp::Sbb, W, signExtendedByte>,
    group1_form<AluOp::And, W, signExtendedByte>, group1_form<AluOp::Sub, W, signExtendedByte>,
    group1_form<AluOp::Xor, W, signExtendedByte>, group1_form<AluOp::Cmp, W, signExtendedByte>,
};

template <unsigned W, bool signExtendedByte>
inline void group1() {
  const uint8_t m = fetch();
  // Bits 3 to 5 hold the operation. For the bytes 0x83 0xE9 0x05, 0xE9 is 11 101 001: field 5
  // selects SUB, the low bits name CX, and the immediate becomes 0x0005, so 5 is taken from CX.
  GROUP1<W, signExtendedByte>[(m >> 3) & 7](m);
}

template <WordReg r>
inline void inc_reg() {
  // The cast wraps the result: 0xFFFF goes to 0x0000.
  I.regs[r] = static_cast<uint16_t>(flags_inc<16>(I.regs[r]));
  nec_ICount -= 1;
}
template <WordReg r>
inline void dec_reg() {
  I.regs[r] = static_cast<uint16_t>(flags_dec<16>(I.regs[r]));
  nec_ICount -= 1;
}

}  // namespace


// In these names br8 and wr16 have the r/m operand as destination, r8b and r16w have it as source,
// and ald8 and axd16 work on AL or AX with an immediate. The opcode byte is already consumed, so
// the first fetch in each yields what follows it.
void i_add_br8() { op_br8<AluOp::Add>(); }
void i_add_wr16() { op_wr16<AluOp::Add>(); }
void i_add_r8b() { op_r8b<AluOp::Add>(); }
void i_add_r16w() { op_r16w<AluOp::Add>(); }
void i_add_ald8() { op_ald8<AluOp::Add>(); }
void i_add_axd16() { op_axd16<AluOp::Add>(); }

void i_or_br8() { op_br8<AluOp::Or>(); }
void i_or_wr16() { op_wr16<AluOp::Or>(); }
void i_or_r8b() { op_r8b<AluOp::Or>(); }
void i_or_r16w() { op_r16w<AluOp::Or>(); }
void i_or_ald8() { op_ald8<AluOp::Or>(); }
void i_or_axd16() { op_axd16<AluOp::Or>(); }

void i_adc_br8() { op_br8<AluOp::Adc>(); }
void i_adc_wr16() { op_wr16<AluOp::Adc>(); }
void i_adc_r8b() { op_r8b<AluOp::Adc>(); }
void i_adc_r16w() { op_r16w<AluOp::Adc>(); }
void i_adc_ald8() { op_ald8<AluOp::Adc>(); }
void i_adc_axd16() { op_axd16<AluOp::Adc>(); }

void i_sbb_br8() { op_br8<AluOp::Sbb>(); }
void i_sbb_wr16() { op_wr16<AluOp::Sbb>(); }
void i_sbb_r8b() { op_r8b<AluOp::Sbb>(); }
void i_sbb_r16w() { op_r16w<AluOp::Sbb>(); }
void i_sbb_ald8() { op_ald8<AluOp::Sbb>(); }
void i_sbb_axd16() { op_axd16<AluOp::Sbb>(); }

void i_and_br8() { op_br8<AluOp::And>(); }
void i_and_wr16() { op_wr16<AluOp::And>(); }
void i_and_r8b() { op_r8b<AluOp::And>(); }
void i_and_r16w() { op_r16w<AluOp::And>(); }
void i_and_ald8() { op_ald8<AluOp::And>(); }
void i_and_axd16() { op_axd16<AluOp::And>(); }

void i_sub_br8() { op_br8<AluOp::Sub>(); }
void i_sub_wr16() { op_wr16<AluOp::Sub>(); }
void i_sub_r8b() { op_r8b<AluOp::Sub>(); }
void i_sub_r16w() { op_r16w<AluOp::Sub>(); }
void i_sub_ald8() { op_ald8<AluOp::Sub>(); }
void i_sub_axd16() { op_axd16<AluOp::Sub>(); }

void i_xor_br8() { op_br8<AluOp::Xor>(); }
void i_xor_wr16() { op_wr16<AluOp::Xor>(); }
void i_xor_r8b() { op_r8b<AluOp::Xor>(); }
void i_xor_r16w() { op_r16w<AluOp::Xor>(); }
void i_xor_ald8() { op_ald8<AluOp::Xor>(); }
void i_xor_axd16() { op_axd16<AluOp::Xor>(); }

// These share the templates above but leave registers and memory operands unchanged; their whole
// result is in the flags.
void i_cmp_br8() { op_br8<AluOp::Cmp>(); }
void i_cmp_wr16() { op_wr16<AluOp::Cmp>(); }
void i_cmp_r8b() { op_r8b<AluOp::Cmp>(); }
void i_cmp_r16w() { op_r16w<AluOp::Cmp>(); }
void i_cmp_ald8() { op_ald8<AluOp::Cmp>(); }
void i_cmp_axd16() { op_axd16<AluOp::Cmp>(); }

// 0x80 and 0x82 act alike, with a byte operand and a byte immediate. 0x81 takes a word immediate,
// 0x83 a word operand with a single sign-extended byte.
void i_80pre() { group1<8, false>(); }
void i_81pre() { group1<16, false>(); }
void i_82pre() { group1<8, false>(); }
void i_83pre() { group1<16, true>(); }

// TEST is an AND whose result goes only to the flags, so no operand is written and its memory form
// costs 2, as CMP does in op_br8_memory.
void i_test_br8() {
  const uint8_t m = fetch();
  const uint8_t src = reg_byte(m);
  flags_logic<8>(read_rm_byte(m) & src);
  nec_ICount -= m >= 0xC0 ? 1 : 2;
}
void i_test_wr16() {
  const uint8_t m = fetch();
  const uint16_t src = reg_word(m);
  flags_logic<16>(read_rm_word(m) & src);
  nec_ICount -= m >= 0xC0 ? 1 : 2;
}
void i_test_ald8() {
  flags_logic<8>(breg(AL) & fetch());
  nec_ICount -= 1;
}
void i_test_axd16() {
  flags_logic<16>(I.regs[AX] & fetch_word());
  nec_ICount -= 1;
}

// The register is a template argument, so there is no ModRM byte to fetch and each of these
// handlers takes nothing more from the instruction stream.
void i_inc_ax() { inc_reg<AX>(); }
void i_inc_cx() { inc_reg<CX>(); }
void i_inc_dx() { inc_reg<DX>(); }
void i_inc_bx() { inc_reg<BX>(); }
void i_inc_sp() { inc_reg<SP>(); }
void i_inc_bp() { inc_reg<BP>(); }
void i_inc_si() { inc_reg<SI>(); }
void i_inc_di() { inc_reg<DI>(); }

void i_dec_ax() { dec_reg<AX>(); }
void i_dec_cx() { dec_reg<CX>(); }
void i_dec_dx() { dec_reg<DX>(); }
void i_dec_bx() { dec_reg<BX>(); }
void i_dec_sp() { dec_reg<SP>(); }
void i_dec_bp() { dec_reg<BP>(); }
void i_dec_si() { dec_reg<SI>(); }
void i_dec_di() { dec_reg<DI>(); }

// This and the next two handlers write carry_value and no other flag state.
void i_clc() {
  I.carry_value = 0;
  nec_ICount -= 4;
}
void i_stc() {
  I.carry_value = 1;
  nec_ICount -= 4;
}
void i_cmc() {
  // Toggles bit 0 alone, so this inverts the carry as long as carry_value is held as 0 or 1.
  I.carry_value ^= 1;
  nec_ICount -= 4;
}

// Cost of an opcode form without an operation of its own (group 4 /2-/7,
// group 5 /7): charged as an undefined opcode, after its ModRM operand is
// decoded, so that a run of such bytes (erased flash reads as 0xFF 0xFF...)
// still consumes the slice.
void i_fepre() {
  const uint8_t m = fetch();
  const int field = (m >> 3) & 7;
  if (field > 1) {
    // Called for its side effect: it steps over the displacement bytes, so the next fetch starts
    // at the next instruction; the address is discarded.
    if (m < 0xC0) GetEA[m]();
    nec_ICount -= UNDEFINED_FORM_CYCLES;
    return;
  }
  const uint8_t v = read_rm_byte(m);
  const uint32_t r = field == 0 ? flags_inc<8>(v) : flags_dec<8>(v);
  // Writes to the place read_rm_byte has already decoded; decoding m again would fetch the
  // displacement a second time.
  write_rm_byte_again(m, static_cast<uint8_t>(r));
  nec_ICount -= m >= 0xC0 ? 1 : 3;
}
