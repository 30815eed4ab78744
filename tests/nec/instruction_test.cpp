// Single instructions: results, flags, cycle costs and lengths, one table row
// per case. Each row runs one instruction from CODE_SEGMENT:0000.
#include <string>
#include <vector>

#include "cpu_fixture.h"

namespace {

struct Reg {
  int id;
  int value;
};

struct InstructionCase {
  const char* name;
  std::vector<uint8_t> code;
  std::vector<Reg> before;
  std::vector<Reg> after;
  uint16_t flagMask;    // flags checked
  uint16_t flagValues;  // their expected values
  int cycles;
  int length = -1;  // IP after the instruction; -1: the code's length
};

void PrintTo(const InstructionCase& c, std::ostream* os) { *os << c.name; }

class Instruction : public CpuTest, public ::testing::WithParamInterface<InstructionCase> {};

TEST_P(Instruction, ResultFlagsCyclesAndLength) {
  const InstructionCase& c = GetParam();
  load(c.code);
  for (const Reg& r : c.before) set(r.id, r.value);
  EXPECT_EQ(step(), c.cycles);
  for (const Reg& r : c.after) EXPECT_EQ(reg(r.id), r.value) << "register id " << r.id;
  EXPECT_EQ(flags() & c.flagMask, c.flagValues) << std::hex << "flags " << flags();
  EXPECT_EQ(reg(NEC_IP), c.length < 0 ? static_cast<int>(c.code.size()) : c.length);
}

using namespace fl;
constexpr int F = NEC_FLAGS;

const InstructionCase ARITHMETIC[] = {
    {"add_al_80_to_80", {0x04, 0x80}, {{NEC_AX, 0x80}}, {{NEC_AX, 0}}, ARITH, C | O | Z | P, 1},
    {"sub_ax_1_from_0", {0x2D, 0x01, 0x00}, {{NEC_AX, 0}}, {{NEC_AX, 0xFFFF}}, ARITH,
     C | S | A | P, 1},
    // AF and OF come from the one sum 0x10 + 0xFF + 1.
    {"adc_ff_with_carry_keeps_byte_sets_af", {0x14, 0xFF}, {{NEC_AX, 0x10}, {F, C}},
     {{NEC_AX, 0x10}}, C | A | O, C | A, 1},
    {"sbb_ffff_with_carry_keeps_word", {0x1D, 0xFF, 0xFF}, {{NEC_AX, 0x1234}, {F, C}},
     {{NEC_AX, 0x1234}}, C, C, 1},
    {"inc_al_7f_overflows", {0xFE, 0xC0}, {{NEC_AX, 0x7F}}, {{NEC_AX, 0x80}}, O | S | Z, O | S, 1},
    {"inc_al_ff_keeps_carry_clear", {0xFE, 0xC0}, {{NEC_AX, 0xFF}}, {{NEC_AX, 0}}, Z | C, Z, 1},
    {"inc_al_ff_keeps_carry_set", {0xFE, 0xC0}, {{NEC_AX, 0xFF}, {F, C}}, {{NEC_AX, 0}}, Z | C,
     Z | C, 1},
    {"dec_word_8000_overflows", {0x48}, {{NEC_AX, 0x8000}}, {{NEC_AX, 0x7FFF}}, O | S, O, 1},
    {"neg_0_clears_carry", {0xF6, 0xD8}, {{NEC_AX, 0}, {F, C}}, {{NEC_AX, 0}}, C | Z, Z, 1},
    // NEG sets every flag as 0 - d.
    {"neg_80_sets_of_clears_af", {0xF6, 0xD8}, {{NEC_AX, 0x80}, {F, A}}, {{NEC_AX, 0x80}},
     C | O | A | S, C | O | S, 1},
    {"neg_1_sets_af", {0xF6, 0xD8}, {{NEC_AX, 0x01}, {F, O}}, {{NEC_AX, 0xFF}}, C | O | A | S,
     C | A | S, 1},
    {"not_changes_no_flag", {0xF7, 0xD0}, {{NEC_AX, 0x00FF}, {F, C | Z}}, {{NEC_AX, 0xFF00}},
     ARITH, C | Z, 1},
    {"group83_sign_extends_ff", {0x83, 0xC0, 0xFF}, {{NEC_AX, 1}}, {{NEC_AX, 0}}, C | Z, C | Z, 1},
    {"group80_cmp_memory_costs_3", {0x80, 0x3F, 0x05}, {{NEC_BX, 0x100}}, {}, Z, 0, 3},
    {"cmp_memory_form_costs_2", {0x38, 0x07}, {{NEC_BX, 0x100}}, {}, Z, Z, 2},
    {"add_memory_form_costs_3", {0x00, 0x07}, {{NEC_BX, 0x100}}, {}, 0, 0, 3},
    {"or_register_form_parity_from_low_byte", {0x09, 0xD8}, {{NEC_AX, 0x0100}, {NEC_BX, 0x0003}},
     {{NEC_AX, 0x0103}}, P | Z | S, P, 1},
    {"test_word_sets_sign", {0xA9, 0x00, 0x80}, {{NEC_AX, 0x8000}}, {{NEC_AX, 0x8000}}, S | Z | C,
     S, 1},
    {"clc_stc_cmc", {0xF5}, {{F, C}}, {}, C, 0, 4},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, Instruction, ::testing::ValuesIn(ARITHMETIC),
                         [](const auto& info) { return std::string(info.param.name); });

const InstructionCase SHIFTS[] = {
    // Shifts clear AF; OF = CF XOR the result's top bit (left) or the XOR
    // of its top two bits (right), for every count.
    {"shl_al_1_of_80", {0xD0, 0xE0}, {{NEC_AX, 0x80}, {F, A}}, {{NEC_AX, 0}}, C | O | Z | A,
     C | O | Z, 1},
    {"shr_ax_1_of_8001", {0xD1, 0xE8}, {{NEC_AX, 0x8001}}, {{NEC_AX, 0x4000}}, C | O | S, C | O,
     1},
    {"sar_al_1_keeps_af_clear", {0xD0, 0xF8}, {{NEC_AX, 0x81}}, {{NEC_AX, 0xC0}}, C | O | A, C, 1},
    {"sar_al_1_clears_af", {0xD0, 0xF8}, {{NEC_AX, 0x81}, {F, A}}, {{NEC_AX, 0xC0}}, C | O | A,
     C, 1},
    {"sar_ax_1_clears_af", {0xD1, 0xF8}, {{NEC_AX, 0x8001}, {F, A}}, {{NEC_AX, 0xC000}},
     C | O | A, C, 1},
    {"rol_bl_cl_21_rotates_once", {0xD2, 0xC3}, {{NEC_BX, 0x81}, {NEC_CX, 0x21}},
     {{NEC_BX, 0x03}}, C, C, 4},
    {"rol_bl_cl_20_does_nothing", {0xD2, 0xC3}, {{NEC_BX, 0x81}, {NEC_CX, 0x20}},
     {{NEC_BX, 0x81}}, C, 0, 3},
    {"ror_word_by_cl_3_costs_per_bit", {0xD3, 0xCB}, {{NEC_BX, 0x0001}, {NEC_CX, 3}, {F, O}},
     {{NEC_BX, 0x2000}}, C | O, 0, 6},
    {"rol_byte_by_8_keeps_value", {0xC0, 0xC0, 0x08}, {{NEC_AX, 0x81}}, {{NEC_AX, 0x81}}, C, C, 3},
    {"rcl_by_9_is_identity", {0xC0, 0xD0, 0x09}, {{NEC_AX, 0x5A}, {F, C}}, {{NEC_AX, 0x5A}}, C, C,
     3},
    {"rcr_word_through_carry", {0xD1, 0xD8}, {{NEC_AX, 0x0002}, {F, C}}, {{NEC_AX, 0x8001}}, C | O,
     O, 1},
    {"shl_by_17_gives_0_carry_0", {0xC1, 0xE0, 0x11}, {{NEC_AX, 0xFFFF}, {F, A}}, {{NEC_AX, 0}},
     C | Z | A, Z, 3},
    {"shr_by_16_carry_is_top_bit", {0xC1, 0xE8, 0x10}, {{NEC_AX, 0x8000}}, {{NEC_AX, 0}}, C | Z,
     C | Z, 3},
    {"sar_by_31_fills_sign", {0xC1, 0xF8, 0x1F}, {{NEC_AX, 0x8000}}, {{NEC_AX, 0xFFFF}}, C | S,
     C | S, 3},
    {"shl_by_cl_sets_of_from_cf", {0xD2, 0xE0}, {{NEC_AX, 0x40}, {NEC_CX, 2}}, {{NEC_AX, 0}},
     C | O | Z, C | O | Z, 3},
    // A count of 0 keeps CF and the value; shifts still set AF, OF and SZP.
    {"shl_by_0_sets_flags_from_operand", {0xC0, 0xE0, 0x00}, {{NEC_AX, 0x81}, {F, C | A | Z}},
     {{NEC_AX, 0x81}}, ARITH, C | S | P, 3},
    {"ror_by_0_sets_only_of", {0xC0, 0xC8, 0x00}, {{NEC_AX, 0x40}, {F, C | Z}}, {{NEC_AX, 0x40}},
     ARITH, C | Z | O, 3},
    // C0 /6 with an immediate clears the destination and changes no flag.
    {"c0_field_6_clears_destination", {0xC0, 0xF0, 0x02}, {{NEC_AX, 0x1281}, {F, C | Z}},
     {{NEC_AX, 0x1200}}, ARITH, C | Z, 3},
    {"c1_field_6_clears_destination", {0xC1, 0xF0, 0x03}, {{NEC_AX, 0x1281}},
     {{NEC_AX, 0x0000}}, ARITH, 0, 3},
    {"field_6_does_nothing", {0xD0, 0xF0}, {{NEC_AX, 0x81}}, {{NEC_AX, 0x81}}, ARITH, 0, 1},
    {"shift_memory_form_costs_5", {0xC0, 0x27, 0x01}, {{NEC_BX, 0x100}}, {}, 0, 0, 5},
};
INSTANTIATE_TEST_SUITE_P(Shifts, Instruction, ::testing::ValuesIn(SHIFTS),
                         [](const auto& info) { return std::string(info.param.name); });

const InstructionCase MULTIPLY_DIVIDE[] = {
    {"mul_bl_high_half_sets_cf_of", {0xF6, 0xE3}, {{NEC_AX, 0x10}, {NEC_BX, 0x10}},
     {{NEC_AX, 0x0100}}, C | O, C | O, 3},
    // IMUL: CF/OF when the product does not fit the signed low half; ZF set.
    {"imul_bl_negative_fits", {0xF6, 0xEB}, {{NEC_AX, 0xFF}, {NEC_BX, 0x01}},
     {{NEC_AX, 0xFFFF}}, ARITH, Z, 3},
    {"imul_bl_overflows", {0xF6, 0xEB}, {{NEC_AX, 0x40}, {NEC_BX, 0x02}}, {{NEC_AX, 0x0080}},
     ARITH, C | O | Z, 3},
    // MUL on the Color SoC: AF PF SF clear, ZF set.
    {"mul_bl_sets_zf", {0xF6, 0xE3}, {{NEC_AX, 0x03}, {NEC_BX, 0x05}, {F, S | P | A}},
     {{NEC_AX, 0x000F}}, ARITH, Z, 3},
    {"mul_word_to_dx_ax", {0xF7, 0xE3}, {{NEC_AX, 0x1234}, {NEC_BX, 0x100}},
     {{NEC_AX, 0x3400}, {NEC_DX, 0x0012}}, C | O, C | O, 3},
    {"imul_word_small_product_clears_cf_of", {0xF7, 0xEB}, {{NEC_AX, 3}, {NEC_BX, 0xFFFE}},
     {{NEC_AX, 0xFFFA}, {NEC_DX, 0xFFFF}}, C | O, 0, 3},
    {"imul_immediate_ffff_fits", {0x69, 0xC3, 0xFF, 0xFF}, {{NEC_BX, 1}}, {{NEC_AX, 0xFFFF}},
     C | O, 0, 3},
    {"imul_immediate_byte_overflows", {0x6B, 0xC3, 0x40}, {{NEC_BX, 0x0200}}, {{NEC_AX, 0x8000}},
     C | O, C | O, 3},
    {"idiv_byte_negative_dividend", {0xF6, 0xFB}, {{NEC_AX, 0xFF38}, {NEC_BX, 2}},
     {{NEC_AX, 0x009C}}, ARITH, S | P, 18},
    // 0x8000 / 0 is no error on the V30MZ: 0x0081, flags from AL.
    {"idiv_byte_8000_by_0", {0xF6, 0xFB}, {{NEC_AX, 0x8000}, {NEC_BX, 0}}, {{NEC_AX, 0x0081}},
     ARITH, S | P, 18},
    {"idiv_word_80000000_by_0", {0xF7, 0xFB}, {{NEC_DX, 0x8000}, {NEC_AX, 0}, {NEC_BX, 0}},
     {{NEC_AX, 0x8001}, {NEC_DX, 0}}, ARITH, Z, 25},
    // DIV: ZF for remainder 0 and an odd quotient; 8-bit CF/OF from the
    // multiplier (clear after reset).
    {"div_byte_zero_flag", {0xF6, 0xF3}, {{NEC_AX, 21}, {NEC_BX, 7}, {F, ARITH}},
     {{NEC_AX, 0x0003}}, ARITH, Z, 16},
    {"idiv_byte_remainder_has_dividend_sign", {0xF6, 0xFB}, {{NEC_AX, 0xFFF9}, {NEC_BX, 2}},
     {{NEC_AX, 0xFFFD}}, 0, 0, 18},
    // a register divisor costs what a memory one does
    {"div_word", {0xF7, 0xF3}, {{NEC_DX, 1}, {NEC_AX, 0}, {NEC_BX, 0x10}},
     {{NEC_AX, 0x1000}, {NEC_DX, 0}}, 0, 0, 24},
    // [BX] is the instruction itself: the divisor 0x3FF7.
    {"idiv_word_memory_costs_25", {0xF7, 0x3F}, {{NEC_BX, 0x1000}, {NEC_AX, 7}},
     {{NEC_AX, 0}, {NEC_DX, 7}}, 0, 0, 25},
    {"daa_9a", {0x27}, {{NEC_AX, 0x9A}}, {{NEC_AX, 0x00}}, ARITH, C | A | Z | P, 10},
    {"das_after_borrow", {0x2F}, {{NEC_AX, 0xFF}, {F, C | A}}, {{NEC_AX, 0x99}}, ARITH,
     C | A | S | P, 11},  // DAS takes one more than DAA
    // AAA/AAS: a fixed pattern, AF CF ZF PF with an adjustment, SF PF without.
    {"aaa_adjusts", {0x37}, {{NEC_AX, 0x010B}}, {{NEC_AX, 0x0201}}, ARITH, C | A | Z | P, 9},
    {"aas_without_adjust_clears", {0x3F}, {{NEC_AX, 0x0135}, {F, C}}, {{NEC_AX, 0x0105}}, ARITH,
     S | P, 9},
    // AAM and AAD use their immediate byte as the base.
    {"aam_uses_its_base", {0xD4, 0x10}, {{NEC_AX, 0x23}}, {{NEC_AX, 0x0203}}, ARITH, P, 16},
    {"aad_uses_its_base", {0xD5, 0x10}, {{NEC_AX, 0x0305}}, {{NEC_AX, 0x0035}}, ARITH, P, 6},
};
INSTANTIATE_TEST_SUITE_P(MultiplyDivide, Instruction, ::testing::ValuesIn(MULTIPLY_DIVIDE),
                         [](const auto& info) { return std::string(info.param.name); });

const InstructionCase CONTROL[] = {
    {"jz_taken", {0x74, 0x10}, {{F, Z}}, {}, 0, 0, 4, 0x12},
    {"jz_not_taken", {0x74, 0x10}, {}, {}, 0, 0, 1},
    // 0x8000 + 0x8000 leaves ZF, OF set and SF clear: JL tests SF and OF only.
    {"jl_ignores_zf", {0x7C, 0x10}, {{F, Z | O}}, {}, 0, 0, 4, 0x12},
    {"jnl_ignores_zf", {0x7D, 0x10}, {{F, Z | O}}, {}, 0, 0, 1},
    {"jle_sf_differs_from_of", {0x7E, 0x10}, {{F, S}}, {}, 0, 0, 4, 0x12},
    {"jnle_zf_blocks", {0x7F, 0x10}, {{F, Z}}, {}, 0, 0, 1},
    {"jbe_carry", {0x76, 0xFE}, {{F, C}}, {}, 0, 0, 4, 0},
    {"jp_parity", {0x7A, 0x02}, {{F, P}}, {}, 0, 0, 4, 4},
    {"loop_cx_1_falls_through", {0xE2, 0x10}, {{NEC_CX, 1}}, {{NEC_CX, 0}}, 0, 0, 2},
    {"loop_cx_0_wraps_and_jumps", {0xE2, 0x10}, {{NEC_CX, 0}}, {{NEC_CX, 0xFFFF}}, 0, 0, 5, 0x12},
    {"loope_taken", {0xE1, 0x10}, {{NEC_CX, 2}, {F, Z}}, {{NEC_CX, 1}}, 0, 0, 6, 0x12},
    {"loopne_stops_on_zf", {0xE0, 0x10}, {{NEC_CX, 2}, {F, Z}}, {{NEC_CX, 1}}, 0, 0, 3},
    {"jcxz_keeps_cx", {0xE3, 0x10}, {{NEC_CX, 0}}, {{NEC_CX, 0}}, 0, 0, 4, 0x12},
    {"jmp_near", {0xE9, 0xFD, 0xFF}, {}, {}, 0, 0, 4, 0},
    {"jmp_far", {0xEA, 0x34, 0x12, 0x00, 0x20}, {}, {{NEC_CS, 0x2000}}, 0, 0, 7, 0x1234},
    {"jmp_near_indirect_register", {0xFF, 0xE3}, {{NEC_BX, 0x4321}}, {}, 0, 0, 4, 0x4321},
    {"call_near_indirect_register", {0xFF, 0xD3}, {{NEC_BX, 0x4321}}, {{NEC_SP, 0x1FFE}}, 0, 0, 5,
     0x4321},
    // Mode 3: the pointer is read at [BP+BX] (SS:0x1100 here), RAM left at 0.
    {"call_far_register_form_reads_bp_plus_bx", {0xFF, 0xDB}, {{NEC_BX, 0x1000}, {NEC_BP, 0x100}},
     {{NEC_SP, 0x1FFC}, {NEC_CS, 0}}, 0, 0, 14, 0},
    {"jmp_far_register_form_reads_bx_plus_di", {0xFF, 0xEF}, {{NEC_BX, 0x1000}, {NEC_DI, 0x100}},
     {{NEC_CS, 0}}, 0, 0, 10, 0},
    {"into_without_overflow", {0xCE}, {}, {{NEC_SP, 0x2000}}, 0, 0, 6},
};
INSTANTIATE_TEST_SUITE_P(Control, Instruction, ::testing::ValuesIn(CONTROL),
                         [](const auto& info) { return std::string(info.param.name); });

const InstructionCase MOVES_AND_MISC[] = {
    // one more for the address from two registers
    {"lea_memory", {0x8D, 0x40, 0xFF}, {{NEC_BX, 0x10}, {NEC_SI, 0x20}}, {{NEC_AX, 0x2F}}, 0, 0, 2},
    // Mode 3 forms of LEA/LES/LDS/BOUND address [base + register rm]:
    // r/m 3 is [BP+BX], r/m 4 [SI+SP], r/m 0 [BX+AX].
    {"lea_register_form_bp_plus_bx", {0x8D, 0xC3}, {{NEC_BP, 0x1111}, {NEC_BX, 0x0101}},
     {{NEC_AX, 0x1212}}, 0, 0, 1},
    {"lea_register_form_si_plus_sp", {0x8D, 0xCC}, {{NEC_SI, 0x0011}}, {{NEC_CX, 0x2011}}, 0, 0, 1},
    // The pointer at SS:BP+BX = 0x1000 is the code itself: C4 C3 00 00.
    {"les_register_form_reads_bp_plus_bx", {0xC4, 0xC3, 0x00, 0x00}, {{NEC_BX, 0x1000}},
     {{NEC_AX, 0xC3C4}, {NEC_ES, 0x0000}}, 0, 0, 8, 2},
    {"lds_register_form_reads_bx_plus_ax", {0xC5, 0xD8, 0x34, 0x12}, {{NEC_BX, 0x0800}, {NEC_AX, 0x0800}},
     {{NEC_BX, 0xD8C5}, {NEC_DS, 0x1234}}, 0, 0, 8, 2},
    // Bounds 0xC862 (-14238) and 0x0000 at [BX+AX] = the code: -1 lies within.
    {"bound_register_form_signed_in_range", {0x62, 0xC8, 0x00, 0x00}, {{NEC_BX, 0x1000}, {NEC_CX, 0xFFFF}},
     {{NEC_SP, 0x2000}, {NEC_CS, CODE_SEGMENT}}, 0, 0, 14, 2},
    // Register fields 4-7 of MOV r/m16, sreg name the segment registers again.
    {"mov_from_sreg_field_4_is_es", {0x8C, 0xE0}, {{NEC_ES, 0x1234}}, {{NEC_AX, 0x1234}}, 0, 0, 1},
    {"mov_from_sreg_field_7_is_ds", {0x8C, 0xF8}, {{NEC_DS, 0x4321}}, {{NEC_AX, 0x4321}}, 0, 0, 1},
    // Register fields 4, 6, 7 load ES, SS, DS (field & 3); field 5 writes nothing.
    {"mov_to_sreg_field_4_loads_es", {0x8E, 0xE0},
     {{NEC_AX, 0x5555}, {NEC_ES, 1}, {NEC_SS, 0}, {NEC_DS, 3}},
     {{NEC_ES, 0x5555}, {NEC_CS, CODE_SEGMENT}, {NEC_SS, 0}, {NEC_DS, 3}}, 0, 0, 2},
    {"mov_to_sreg_field_5_writes_nothing", {0x8E, 0xE8}, {{NEC_AX, 0x5555}},
     {{NEC_CS, CODE_SEGMENT}}, 0, 0, 2},
    {"mov_to_ds", {0x8E, 0xD8}, {{NEC_AX, 0x5555}}, {{NEC_DS, 0x5555}}, 0, 0, 2},
    {"xchg_registers", {0x87, 0xD8}, {{NEC_AX, 1}, {NEC_BX, 2}}, {{NEC_AX, 2}, {NEC_BX, 1}}, 0, 0,
     3},
    {"xchg_ax_si", {0x96}, {{NEC_AX, 1}, {NEC_SI, 2}}, {{NEC_AX, 2}, {NEC_SI, 1}}, 0, 0, 3},
    {"cbw", {0x98}, {{NEC_AX, 0x0080}}, {{NEC_AX, 0xFF80}}, 0, 0, 1},
    {"cwd", {0x99}, {{NEC_AX, 0x8000}}, {{NEC_DX, 0xFFFF}}, 0, 0, 1},
    {"salc_with_carry", {0xD6}, {{F, C}}, {{NEC_AX, 0x00FF}}, 0, 0, 8},
    // Bit 1 of the flags word always reads 1, bits 3 and 5 always 0.
    {"lahf_bit_1_set_3_5_clear", {0x9F}, {{F, 0xFEFF}},
     {{NEC_AX, (C | 0x02 | P | A | Z | S) << 8}}, 0, 0, 2},
    {"sahf_ff_sets_low_flags", {0x9E}, {{NEC_AX, 0xFF00}, {F, O}}, {}, 0xFFFF,
     0xF002 | C | P | A | Z | S | O, 4},
    {"sahf_00_clears_low_flags", {0x9E}, {{NEC_AX, 0x0000}, {F, 0x0ED5}}, {}, 0xFFFF,
     0xF002 | I | D | O, 4},
    {"cli", {0xFA}, {{F, I}}, {}, I, 0, 4},
    {"std", {0xFD}, {}, {}, D, D, 4},
    {"mov_imm_to_ah", {0xB4, 0x12}, {{NEC_AX, 0x00FF}}, {{NEC_AX, 0x12FF}}, 0, 0, 1},
    {"wait_takes_ten", {0x9B, 0x90}, {}, {}, 0, 0, 10, 1},
    // F6/F7 /1 with a register: two bytes, no immediate, no change at all.
    {"f6_field_1_register_does_nothing", {0xF6, 0xC8}, {{NEC_AX, 0x80}, {F, C | Z}},
     {{NEC_AX, 0x80}}, ARITH, C | Z, 1},
    {"f7_field_1_register_does_nothing", {0xF7, 0xC8}, {{NEC_AX, 0x8000}}, {{NEC_AX, 0x8000}},
     ARITH, 0, 1},
    // FE /2-/6 are the group 5 operations on a word: FE D0 is CALL AX.
    {"fe_field_2_calls_a_word_register", {0xFE, 0xD0}, {{NEC_AX, 0x1234}},
     {{NEC_SP, 0x1FFE}}, 0, 0, 5, 0x1234},
    {"fe_field_6_pushes_a_word", {0xFE, 0xF0}, {{NEC_AX, 0x1234}}, {{NEC_SP, 0x1FFE}}, 0, 0, 1},
    {"fe_field_7_is_undefined", {0xFE, 0xF8}, {{NEC_AX, 5}}, {{NEC_AX, 5}}, 0, 0, 1},
    // FF /7 does nothing: two bytes (and any displacement), one cycle.
    {"ff_field_7_does_nothing", {0xFF, 0xF8}, {{NEC_AX, 5}}, {{NEC_AX, 5}, {NEC_SP, 0x2000}}, 0, 0,
     1},
    {"ff_field_7_memory_consumes_displacement", {0xFF, 0xBF, 0x34, 0x12}, {}, {}, 0, 0, 1},
    // 0F, 63-67: one byte, one cycle, no POP CS, no extensions, no REPNC/REPC.
    {"undefined_0f", {0x0F}, {{F, C}}, {{NEC_SP, 0x2000}}, ARITH, C, 1},
    {"undefined_63", {0x63}, {}, {}, 0, 0, 1},
    {"undefined_64", {0x64}, {}, {}, 0, 0, 1},
    {"undefined_65", {0x65}, {}, {}, 0, 0, 1},
    {"undefined_66", {0x66}, {}, {}, 0, 0, 1},
    {"undefined_67", {0x67}, {}, {}, 0, 0, 1},
    {"undefined_f1", {0xF1}, {}, {}, 0, 0, 1},
    {"esc_skips_one_byte", {0xD8, 0x06}, {}, {}, 0, 0, 1},
    // LOCK costs nothing: the slice of one cycle goes on to the INC
    {"lock_costs_nothing", {0xF0, 0x40}, {{NEC_AX, 0}}, {{NEC_AX, 1}}, 0, 0, 1, 2},
};
INSTANTIATE_TEST_SUITE_P(MovesAndMisc, Instruction, ::testing::ValuesIn(MOVES_AND_MISC),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
