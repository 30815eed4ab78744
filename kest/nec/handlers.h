// Every opcode handler of the dispatch table, by the file that holds it.
#pragma once

// Arithmetic and logic, INC/DEC, carry-flag instructions (alu.cpp)
void i_add_br8(); void i_add_wr16(); void i_add_r8b(); void i_add_r16w(); void i_add_ald8();
void i_add_axd16(); void i_or_br8(); void i_or_wr16(); void i_or_r8b(); void i_or_r16w();
void i_or_ald8(); void i_or_axd16(); void i_adc_br8(); void i_adc_wr16(); void i_adc_r8b();
void i_adc_r16w(); void i_adc_ald8(); void i_adc_axd16(); void i_sbb_br8(); void i_sbb_wr16();
void i_sbb_r8b(); void i_sbb_r16w(); void i_sbb_ald8(); void i_sbb_axd16(); void i_and_br8();
void i_and_wr16(); void i_and_r8b(); void i_and_r16w(); void i_and_ald8(); void i_and_axd16();
void i_sub_br8(); void i_sub_wr16(); void i_sub_r8b(); void i_sub_r16w(); void i_sub_ald8();
void i_sub_axd16(); void i_xor_br8(); void i_xor_wr16(); void i_xor_r8b(); void i_xor_r16w();
void i_xor_ald8(); void i_xor_axd16(); void i_cmp_br8(); void i_cmp_wr16(); void i_cmp_r8b();
void i_cmp_r16w(); void i_cmp_ald8(); void i_cmp_axd16(); void i_inc_ax(); void i_inc_cx();
void i_inc_dx(); void i_inc_bx(); void i_inc_sp(); void i_inc_bp(); void i_inc_si();
void i_inc_di(); void i_dec_ax(); void i_dec_cx(); void i_dec_dx(); void i_dec_bx();
void i_dec_sp(); void i_dec_bp(); void i_dec_si(); void i_dec_di(); void i_80pre(); void i_81pre();
void i_82pre(); void i_83pre(); void i_test_br8(); void i_test_wr16(); void i_test_ald8();
void i_test_axd16(); void i_cmc(); void i_clc(); void i_stc(); void i_fepre();

// Shift and rotate groups (shifts.cpp)
void i_rotshft_bd8(); void i_rotshft_wd8(); void i_rotshft_b(); void i_rotshft_w();
void i_rotshft_bcl(); void i_rotshft_wcl();

// Group 3, three-operand IMUL and decimal adjust (muldiv.cpp, decimal_adjust.cpp)
void i_daa(); void i_das(); void i_aaa(); void i_aas(); void i_imul_d16(); void i_imul_d8();
// AAM splits AL by ten: 0x3F (63) leaves AH = 6 and AL = 3, and the flags come from the whole of
// AX. AAD goes the other way, 6 * 10 + 3 = 0x3F, wraps the sum to a byte, clears AH and takes the
// flags from AL. The two group handlers index a 256-entry table by the ModRM byte, which settles
// operation and operand form in one lookup.
void i_aam(); void i_aad(); void i_f6pre(); void i_f7pre();

// String instructions and repeat prefixes (strings.cpp)
void i_repnc(); void i_repc(); void i_insb(); void i_insw(); void i_outsb(); void i_outsw();
void i_movsb(); void i_movsw(); void i_cmpsb(); void i_cmpsw(); void i_stosb(); void i_stosw();
void i_lodsb(); void i_lodsw(); void i_scasb(); void i_scasw(); void i_repne(); void i_repe();

// Stack instructions (stack.cpp)
void i_push_es(); void i_pop_es(); void i_push_cs(); void i_push_ss(); void i_pop_ss();
void i_push_ds(); void i_pop_ds(); void i_push_ax(); void i_push_cx(); void i_push_dx();
void i_push_bx(); void i_push_sp(); void i_push_bp(); void i_push_si(); void i_push_di();
void i_pop_ax(); void i_pop_cx(); void i_pop_dx(); void i_pop_bx(); void i_pop_sp();
void i_pop_bp(); void i_pop_si(); void i_pop_di(); void i_pusha(); void i_popa();
void i_push_d16(); void i_push_d8(); void i_popw(); void i_pushf(); void i_popf(); void i_enter();
void i_leave();

// Jumps, calls, returns, loops, software interrupts, HLT (control.cpp)
void i_jo(); void i_jno(); void i_jc(); void i_jnc(); void i_jz(); void i_jnz(); void i_jce();
void i_jnce(); void i_js(); void i_jns(); void i_jp(); void i_jnp(); void i_jl(); void i_jnl();
void i_jle(); void i_jnle(); void i_call_far(); void i_ret_d16(); void i_ret(); void i_retf_d16();
void i_retf(); void i_int3(); void i_int(); void i_into(); void i_iret(); void i_loopne();
void i_loope(); void i_loop(); void i_jcxz(); void i_call_d16(); void i_jmp_d16();
void i_jmp_far(); void i_jmp_d8(); void i_hlt(); void i_ffpre();

// The NEC extension prefix 0x0F (nec_ext.cpp)
void i_pre_nec();

// Moves, exchanges, flag transfers, port I/O, prefixes and processor control (misc.cpp)
void i_es(); void i_cs(); void i_ss(); void i_ds(); void i_chkind(); void i_invalid();
// XCHG saves the r/m operand first and gives it to the register last; without the saved copy both
// sides would end up equal.
void i_xchg_br8(); void i_xchg_wr16(); void i_mov_br8(); void i_mov_wr16(); void i_mov_r8b();
// A move into CS goes through set_cs, because the cached code window must be rebuilt with it. LEA
// stores the offset EO, not the linear address EA. In the idle loop that NOP detects, 100 cycles
// left after its own charge become 100 % 15 = 10.
void i_mov_r16w(); void i_mov_wsreg(); void i_lea(); void i_mov_sregw(); void i_nop();
void i_xchg_axcx(); void i_xchg_axdx(); void i_xchg_axbx(); void i_xchg_axsp(); void i_xchg_axbp();
// CBW and CWD spread the sign bit and leave the flags alone: AL = 0x80 gives AH = 0xFF.
void i_xchg_axsi(); void i_xchg_axdi(); void i_cbw(); void i_cwd(); void i_wait(); void i_sahf();
void i_lahf(); void i_mov_aldisp(); void i_mov_axdisp(); void i_mov_dispal(); void i_mov_dispax();
void i_mov_ald8(); void i_mov_cld8(); void i_mov_dld8(); void i_mov_bld8(); void i_mov_ahd8();
void i_mov_chd8(); void i_mov_dhd8(); void i_mov_bhd8(); void i_mov_axd16(); void i_mov_cxd16();
void i_mov_dxd16(); void i_mov_bxd16(); void i_mov_spd16(); void i_mov_bpd16(); void i_mov_sid16();
// LES and LDS read both words before changing a register, so a destination that also formed the
// address cannot spoil the second read. MOV of an immediate to memory decodes the address first,
// since the displacement bytes precede the immediate.
void i_mov_did16(); void i_les_dw(); void i_lds_dw(); void i_mov_bd8(); void i_mov_wd16();
// The table index of i_trans wraps at 16 bits: BX = 0xFFF0 with AL = 0x20 reads offset 0x0010.
void i_setalc(); void i_trans(); void i_fpo(); void i_inal(); void i_inax(); void i_outal();
// With DX = 0x12FF, a word read takes AL from port 0xFF and then AH from port 0x00.
void i_outax(); void i_inaldx(); void i_inaxdx(); void i_outdxal(); void i_outdxax();
// EI sets IF before it calls ws_int_check, so that the check sees interrupts enabled.
void i_lock(); void i_di(); void i_ei(); void i_cld(); void i_std();
