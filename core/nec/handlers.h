// Every opcode handler of the dispatch table, by the file that holds it.
#pragma once
#include <cstdint>

#include "core/ws/machine.h"

// Each takes the pointer after its opcode byte and returns the pointer to the
// next instruction (NecHandler); declared through the function type.
using NecHandlerFunction = const uint8_t*(Machine& m, const uint8_t* pc);

// Arithmetic and logic, INC/DEC, carry-flag instructions (alu.cpp)
NecHandlerFunction i_add_br8, i_add_wr16, i_add_r8b, i_add_r16w, i_add_ald8, i_add_axd16, i_or_br8,
    i_or_wr16, i_or_r8b, i_or_r16w, i_or_ald8, i_or_axd16, i_adc_br8, i_adc_wr16, i_adc_r8b,
    i_adc_r16w, i_adc_ald8, i_adc_axd16, i_sbb_br8, i_sbb_wr16, i_sbb_r8b, i_sbb_r16w, i_sbb_ald8,
    i_sbb_axd16, i_and_br8, i_and_wr16, i_and_r8b, i_and_r16w, i_and_ald8, i_and_axd16, i_sub_br8,
    i_sub_wr16, i_sub_r8b, i_sub_r16w, i_sub_ald8, i_sub_axd16, i_xor_br8, i_xor_wr16, i_xor_r8b,
    i_xor_r16w, i_xor_ald8, i_xor_axd16, i_cmp_br8, i_cmp_wr16, i_cmp_r8b, i_cmp_r16w, i_cmp_ald8,
    i_cmp_axd16, i_inc_ax, i_inc_cx, i_inc_dx, i_inc_bx, i_inc_sp, i_inc_bp, i_inc_si, i_inc_di,
    i_dec_ax, i_dec_cx, i_dec_dx, i_dec_bx, i_dec_sp, i_dec_bp, i_dec_si, i_dec_di, i_80pre,
    i_81pre, i_82pre, i_83pre, i_test_br8, i_test_wr16, i_test_ald8, i_test_axd16, i_cmc, i_clc,
    i_stc, i_fepre;

// Shift and rotate groups (shifts.cpp)
NecHandlerFunction i_rotshft_bd8, i_rotshft_wd8, i_rotshft_b, i_rotshft_w, i_rotshft_bcl,
    i_rotshft_wcl;

// Group 3, three-operand IMUL and decimal adjust (muldiv.cpp, decimal_adjust.cpp)
NecHandlerFunction i_daa, i_das, i_aaa, i_aas, i_imul_d16, i_imul_d8, i_aam, i_aad, i_f6pre,
    i_f7pre;

// String instructions and repeat prefixes (strings.cpp)
NecHandlerFunction i_insb, i_insw, i_outsb, i_outsw, i_movsb, i_movsw, i_cmpsb,
    i_cmpsw, i_stosb, i_stosw, i_lodsb, i_lodsw, i_scasb, i_scasw, i_repne, i_repe;

// Stack instructions (stack.cpp)
NecHandlerFunction i_push_es, i_pop_es, i_push_cs, i_push_ss, i_pop_ss, i_push_ds, i_pop_ds,
    i_push_ax, i_push_cx, i_push_dx, i_push_bx, i_push_sp, i_push_bp, i_push_si, i_push_di,
    i_pop_ax, i_pop_cx, i_pop_dx, i_pop_bx, i_pop_sp, i_pop_bp, i_pop_si, i_pop_di, i_pusha, i_popa,
    i_push_d16, i_push_d8, i_popw, i_pushf, i_popf, i_enter, i_leave;

// Group 5 after its ModRM byte modrm, pc after that byte (control.cpp); group 4
// runs its fields 2-6 through it.
const uint8_t* group5(Machine& m, uint8_t modrm, const uint8_t* pc);

// Jumps, calls, returns, loops, software interrupts, HLT (control.cpp)
NecHandlerFunction i_jo, i_jno, i_jc, i_jnc, i_jz, i_jnz, i_jce, i_jnce, i_js, i_jns, i_jp, i_jnp,
    i_jl, i_jnl, i_jle, i_jnle, i_call_far, i_ret_d16, i_ret, i_retf_d16, i_retf, i_int3, i_int,
    i_into, i_iret, i_loopne, i_loope, i_loop, i_jcxz, i_call_d16, i_jmp_d16, i_jmp_far, i_jmp_d8,
    i_hlt, i_ffpre;

// Moves, exchanges, flag transfers, port I/O, prefixes and processor control (misc.cpp)
NecHandlerFunction i_es, i_cs, i_ss, i_ds, i_chkind, i_undefined, i_invalid, i_xchg_br8, i_xchg_wr16, i_mov_br8,
    i_mov_wr16, i_mov_r8b, i_mov_r16w, i_mov_wsreg, i_lea, i_mov_sregw, i_nop, i_xchg_axcx,
    i_xchg_axdx, i_xchg_axbx, i_xchg_axsp, i_xchg_axbp, i_xchg_axsi, i_xchg_axdi, i_cbw, i_cwd,
    i_wait, i_sahf, i_lahf, i_mov_aldisp, i_mov_axdisp, i_mov_dispal, i_mov_dispax, i_mov_ald8,
    i_mov_cld8, i_mov_dld8, i_mov_bld8, i_mov_ahd8, i_mov_chd8, i_mov_dhd8, i_mov_bhd8, i_mov_axd16,
    i_mov_cxd16, i_mov_dxd16, i_mov_bxd16, i_mov_spd16, i_mov_bpd16, i_mov_sid16, i_mov_did16,
    i_les_dw, i_lds_dw, i_mov_bd8, i_mov_wd16, i_setalc, i_trans, i_fpo, i_inal, i_inax, i_outal,
    i_outax, i_inaldx, i_inaxdx, i_outdxal, i_outdxax, i_lock, i_di, i_ei, i_cld, i_std;
