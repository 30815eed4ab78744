// The opcode dispatch table: one handler per first byte, 16 rows of 16.
#include "core/nec/opcode_table.h"

#include "core/nec/handlers.h"

// clang-format off
const NecHandler nec_instruction[256] = {
    // ---- row 0: 0x00 - 0x0F ----
    /* 00 */ i_add_br8,       // ADD r/m8, r8
    /* 01 */ i_add_wr16,      // ADD r/m16, r16
    /* 02 */ i_add_r8b,       // ADD r8, r/m8
    /* 03 */ i_add_r16w,      // ADD r16, r/m16
    /* 04 */ i_add_ald8,      // ADD AL, imm8
    /* 05 */ i_add_axd16,     // ADD AX, imm16
    /* 06 */ i_push_es,       // PUSH ES
    /* 07 */ i_pop_es,        // POP ES
    /* 08 */ i_or_br8,        // OR r/m8, r8
    /* 09 */ i_or_wr16,       // OR r/m16, r16
    /* 0A */ i_or_r8b,        // OR r8, r/m8
    /* 0B */ i_or_r16w,       // OR r16, r/m16
    /* 0C */ i_or_ald8,       // OR AL, imm8
    /* 0D */ i_or_axd16,      // OR AX, imm16
    /* 0E */ i_push_cs,       // PUSH CS
    /* 0F */ i_undefined,     // undefined (no POP CS, no NEC extensions)
    // ---- row 1: 0x10 - 0x1F ----
    /* 10 */ i_adc_br8,       // ADC r/m8, r8
    /* 11 */ i_adc_wr16,      // ADC r/m16, r16
    /* 12 */ i_adc_r8b,       // ADC r8, r/m8
    /* 13 */ i_adc_r16w,      // ADC r16, r/m16
    /* 14 */ i_adc_ald8,      // ADC AL, imm8
    /* 15 */ i_adc_axd16,     // ADC AX, imm16
    /* 16 */ i_push_ss,       // PUSH SS
    /* 17 */ i_pop_ss,        // POP SS (sets no_interrupt)
    /* 18 */ i_sbb_br8,       // SBB r/m8, r8
    /* 19 */ i_sbb_wr16,      // SBB r/m16, r16
    /* 1A */ i_sbb_r8b,       // SBB r8, r/m8
    /* 1B */ i_sbb_r16w,      // SBB r16, r/m16
    /* 1C */ i_sbb_ald8,      // SBB AL, imm8
    /* 1D */ i_sbb_axd16,     // SBB AX, imm16
    /* 1E */ i_push_ds,       // PUSH DS
    /* 1F */ i_pop_ds,        // POP DS
    // ---- row 2: 0x20 - 0x2F ----
    /* 20 */ i_and_br8,       // AND r/m8, r8
    /* 21 */ i_and_wr16,      // AND r/m16, r16
    /* 22 */ i_and_r8b,       // AND r8, r/m8
    /* 23 */ i_and_r16w,      // AND r16, r/m16
    /* 24 */ i_and_ald8,      // AND AL, imm8
    /* 25 */ i_and_axd16,     // AND AX, imm16
    /* 26 */ i_es,            // segment override ES
    /* 27 */ i_daa,           // DAA
    /* 28 */ i_sub_br8,       // SUB r/m8, r8
    /* 29 */ i_sub_wr16,      // SUB r/m16, r16
    /* 2A */ i_sub_r8b,       // SUB r8, r/m8
    /* 2B */ i_sub_r16w,      // SUB r16, r/m16
    /* 2C */ i_sub_ald8,      // SUB AL, imm8
    /* 2D */ i_sub_axd16,     // SUB AX, imm16
    /* 2E */ i_cs,            // segment override CS
    /* 2F */ i_das,           // DAS
    // ---- row 3: 0x30 - 0x3F ----
    /* 30 */ i_xor_br8,       // XOR r/m8, r8
    /* 31 */ i_xor_wr16,      // XOR r/m16, r16
    /* 32 */ i_xor_r8b,       // XOR r8, r/m8
    /* 33 */ i_xor_r16w,      // XOR r16, r/m16
    /* 34 */ i_xor_ald8,      // XOR AL, imm8
    /* 35 */ i_xor_axd16,     // XOR AX, imm16
    /* 36 */ i_ss,            // segment override SS
    /* 37 */ i_aaa,           // AAA
    /* 38 */ i_cmp_br8,       // CMP r/m8, r8
    /* 39 */ i_cmp_wr16,      // CMP r/m16, r16
    /* 3A */ i_cmp_r8b,       // CMP r8, r/m8
    /* 3B */ i_cmp_r16w,      // CMP r16, r/m16
    /* 3C */ i_cmp_ald8,      // CMP AL, imm8
    /* 3D */ i_cmp_axd16,     // CMP AX, imm16
    /* 3E */ i_ds,            // segment override DS
    /* 3F */ i_aas,           // AAS
    // ---- row 4: 0x40 - 0x4F ----
    /* 40 */ i_inc_ax,        // INC AX
    /* 41 */ i_inc_cx,        // INC CX
    /* 42 */ i_inc_dx,        // INC DX
    /* 43 */ i_inc_bx,        // INC BX
    /* 44 */ i_inc_sp,        // INC SP
    /* 45 */ i_inc_bp,        // INC BP
    /* 46 */ i_inc_si,        // INC SI
    /* 47 */ i_inc_di,        // INC DI
    /* 48 */ i_dec_ax,        // DEC AX
    /* 49 */ i_dec_cx,        // DEC CX
    /* 4A */ i_dec_dx,        // DEC DX
    /* 4B */ i_dec_bx,        // DEC BX
    /* 4C */ i_dec_sp,        // DEC SP
    /* 4D */ i_dec_bp,        // DEC BP
    /* 4E */ i_dec_si,        // DEC SI
    /* 4F */ i_dec_di,        // DEC DI
    // ---- row 5: 0x50 - 0x5F ----
    /* 50 */ i_push_ax,       // PUSH AX
    /* 51 */ i_push_cx,       // PUSH CX
    /* 52 */ i_push_dx,       // PUSH DX
    /* 53 */ i_push_bx,       // PUSH BX
    /* 54 */ i_push_sp,       // PUSH SP
    /* 55 */ i_push_bp,       // PUSH BP
    /* 56 */ i_push_si,       // PUSH SI
    /* 57 */ i_push_di,       // PUSH DI
    /* 58 */ i_pop_ax,        // POP AX
    /* 59 */ i_pop_cx,        // POP CX
    /* 5A */ i_pop_dx,        // POP DX
    /* 5B */ i_pop_bx,        // POP BX
    /* 5C */ i_pop_sp,        // POP SP
    /* 5D */ i_pop_bp,        // POP BP
    /* 5E */ i_pop_si,        // POP SI
    /* 5F */ i_pop_di,        // POP DI
    // ---- row 6: 0x60 - 0x6F ----
    /* 60 */ i_pusha,         // PUSHA
    /* 61 */ i_popa,          // POPA
    /* 62 */ i_chkind,        // BOUND r16, m
    /* 63 */ i_undefined,     // undefined
    /* 64 */ i_undefined,     // undefined (no REPNC prefix)
    /* 65 */ i_undefined,     // undefined (no REPC prefix)
    /* 66 */ i_undefined,     // undefined
    /* 67 */ i_undefined,     // undefined
    /* 68 */ i_push_d16,      // PUSH imm16
    /* 69 */ i_imul_d16,      // IMUL r16, r/m16, imm16
    /* 6A */ i_push_d8,       // PUSH imm8 (sign-extended)
    /* 6B */ i_imul_d8,       // IMUL r16, r/m16, imm8
    /* 6C */ i_insb,          // INSB
    /* 6D */ i_insw,          // INSW
    /* 6E */ i_outsb,         // OUTSB
    /* 6F */ i_outsw,         // OUTSW
    // ---- row 7: 0x70 - 0x7F ----
    /* 70 */ i_jo,            // JO rel8
    /* 71 */ i_jno,           // JNO rel8
    /* 72 */ i_jc,            // JC (JB) rel8
    /* 73 */ i_jnc,           // JNC (JAE) rel8
    /* 74 */ i_jz,            // JZ rel8
    /* 75 */ i_jnz,           // JNZ rel8
    /* 76 */ i_jce,           // JBE (CF or ZF) rel8
    /* 77 */ i_jnce,          // JA (not CF and not ZF) rel8
    /* 78 */ i_js,            // JS rel8
    /* 79 */ i_jns,           // JNS rel8
    /* 7A */ i_jp,            // JP rel8
    /* 7B */ i_jnp,           // JNP rel8
    /* 7C */ i_jl,            // JL (SF differs from OF) rel8
    /* 7D */ i_jnl,           // JNL (SF equals OF) rel8
    /* 7E */ i_jle,           // JLE rel8
    /* 7F */ i_jnle,          // JNLE rel8
    // ---- row 8: 0x80 - 0x8F ----
    /* 80 */ i_80pre,         // group 1: op r/m8, imm8
    /* 81 */ i_81pre,         // group 1: op r/m16, imm16
    /* 82 */ i_82pre,         // group 1: op r/m8, imm8 (as 0x80)
    /* 83 */ i_83pre,         // group 1: op r/m16, imm8 sign-extended
    /* 84 */ i_test_br8,      // TEST r/m8, r8
    /* 85 */ i_test_wr16,     // TEST r/m16, r16
    /* 86 */ i_xchg_br8,      // XCHG r/m8, r8
    /* 87 */ i_xchg_wr16,     // XCHG r/m16, r16
    /* 88 */ i_mov_br8,       // MOV r/m8, r8
    /* 89 */ i_mov_wr16,      // MOV r/m16, r16
    /* 8A */ i_mov_r8b,       // MOV r8, r/m8
    /* 8B */ i_mov_r16w,      // MOV r16, r/m16
    /* 8C */ i_mov_wsreg,     // MOV r/m16, sreg
    /* 8D */ i_lea,           // LEA r16, m (mode 3: register-pair address)
    /* 8E */ i_mov_sregw,     // MOV sreg (field & 3), r/m16 (sets no_interrupt)
    /* 8F */ i_popw,          // POP r/m16
    // ---- row 9: 0x90 - 0x9F ----
    /* 90 */ i_nop,           // NOP (idle-loop shortcut)
    /* 91 */ i_xchg_axcx,     // XCHG AX, CX
    /* 92 */ i_xchg_axdx,     // XCHG AX, DX
    /* 93 */ i_xchg_axbx,     // XCHG AX, BX
    /* 94 */ i_xchg_axsp,     // XCHG AX, SP
    /* 95 */ i_xchg_axbp,     // XCHG AX, BP
    /* 96 */ i_xchg_axsi,     // XCHG AX, SI
    /* 97 */ i_xchg_axdi,     // XCHG AX, DI
    /* 98 */ i_cbw,           // CBW
    /* 99 */ i_cwd,           // CWD
    /* 9A */ i_call_far,      // CALL far ptr16:16
    /* 9B */ i_wait,          // WAIT (no effect)
    /* 9C */ i_pushf,         // PUSHF
    /* 9D */ i_popf,          // POPF (then interrupt check)
    /* 9E */ i_sahf,          // SAHF (then interrupt check)
    /* 9F */ i_lahf,          // LAHF
    // ---- row A: 0xA0 - 0xAF ----
    /* A0 */ i_mov_aldisp,    // MOV AL, [addr16]
    /* A1 */ i_mov_axdisp,    // MOV AX, [addr16]
    /* A2 */ i_mov_dispal,    // MOV [addr16], AL
    /* A3 */ i_mov_dispax,    // MOV [addr16], AX
    /* A4 */ i_movsb,         // MOVSB
    /* A5 */ i_movsw,         // MOVSW
    /* A6 */ i_cmpsb,         // CMPSB
    /* A7 */ i_cmpsw,         // CMPSW
    /* A8 */ i_test_ald8,     // TEST AL, imm8
    /* A9 */ i_test_axd16,    // TEST AX, imm16
    /* AA */ i_stosb,         // STOSB
    /* AB */ i_stosw,         // STOSW
    /* AC */ i_lodsb,         // LODSB
    /* AD */ i_lodsw,         // LODSW
    /* AE */ i_scasb,         // SCASB
    /* AF */ i_scasw,         // SCASW
    // ---- row B: 0xB0 - 0xBF ----
    /* B0 */ i_mov_ald8,      // MOV AL, imm8
    /* B1 */ i_mov_cld8,      // MOV CL, imm8
    /* B2 */ i_mov_dld8,      // MOV DL, imm8
    /* B3 */ i_mov_bld8,      // MOV BL, imm8
    /* B4 */ i_mov_ahd8,      // MOV AH, imm8
    /* B5 */ i_mov_chd8,      // MOV CH, imm8
    /* B6 */ i_mov_dhd8,      // MOV DH, imm8
    /* B7 */ i_mov_bhd8,      // MOV BH, imm8
    /* B8 */ i_mov_axd16,     // MOV AX, imm16
    /* B9 */ i_mov_cxd16,     // MOV CX, imm16
    /* BA */ i_mov_dxd16,     // MOV DX, imm16
    /* BB */ i_mov_bxd16,     // MOV BX, imm16
    /* BC */ i_mov_spd16,     // MOV SP, imm16
    /* BD */ i_mov_bpd16,     // MOV BP, imm16
    /* BE */ i_mov_sid16,     // MOV SI, imm16
    /* BF */ i_mov_did16,     // MOV DI, imm16
    // ---- row C: 0xC0 - 0xCF ----
    /* C0 */ i_rotshft_bd8,   // group 2: shift/rotate r/m8, imm8
    /* C1 */ i_rotshft_wd8,   // group 2: shift/rotate r/m16, imm8
    /* C2 */ i_ret_d16,       // RET imm16
    /* C3 */ i_ret,           // RET
    /* C4 */ i_les_dw,        // LES r16, m
    /* C5 */ i_lds_dw,        // LDS r16, m
    /* C6 */ i_mov_bd8,       // MOV r/m8, imm8
    /* C7 */ i_mov_wd16,      // MOV r/m16, imm16
    /* C8 */ i_enter,         // ENTER imm16, imm8
    /* C9 */ i_leave,         // LEAVE
    /* CA */ i_retf_d16,      // RETF imm16
    /* CB */ i_retf,          // RETF
    /* CC */ i_int3,          // INT3
    /* CD */ i_int,           // INT imm8
    /* CE */ i_into,          // INTO
    /* CF */ i_iret,          // IRET (then interrupt check)
    // ---- row D: 0xD0 - 0xDF ----
    /* D0 */ i_rotshft_b,     // group 2: shift/rotate r/m8, 1
    /* D1 */ i_rotshft_w,     // group 2: shift/rotate r/m16, 1
    /* D2 */ i_rotshft_bcl,   // group 2: shift/rotate r/m8, CL
    /* D3 */ i_rotshft_wcl,   // group 2: shift/rotate r/m16, CL
    /* D4 */ i_aam,           // AAM imm8 (the immediate is the base)
    /* D5 */ i_aad,           // AAD imm8 (the immediate is the base)
    /* D6 */ i_setalc,        // SALC
    /* D7 */ i_trans,         // XLAT
    /* D8 */ i_fpo,           // ESC (skips one byte)
    /* D9 */ i_fpo,           // ESC (skips one byte)
    /* DA */ i_fpo,           // ESC (skips one byte)
    /* DB */ i_fpo,           // ESC (skips one byte)
    /* DC */ i_fpo,           // ESC (skips one byte)
    /* DD */ i_fpo,           // ESC (skips one byte)
    /* DE */ i_fpo,           // ESC (skips one byte)
    /* DF */ i_fpo,           // ESC (skips one byte)
    // ---- row E: 0xE0 - 0xEF ----
    /* E0 */ i_loopne,        // LOOPNE rel8
    /* E1 */ i_loope,         // LOOPE rel8
    /* E2 */ i_loop,          // LOOP rel8
    /* E3 */ i_jcxz,          // JCXZ rel8
    /* E4 */ i_inal,          // IN AL, imm8
    /* E5 */ i_inax,          // IN AX, imm8
    /* E6 */ i_outal,         // OUT imm8, AL
    /* E7 */ i_outax,         // OUT imm8, AX
    /* E8 */ i_call_d16,      // CALL rel16
    /* E9 */ i_jmp_d16,       // JMP rel16
    /* EA */ i_jmp_far,       // JMP far ptr16:16
    /* EB */ i_jmp_d8,        // JMP rel8 (idle-loop shortcut)
    /* EC */ i_inaldx,        // IN AL, DX
    /* ED */ i_inaxdx,        // IN AX, DX
    /* EE */ i_outdxal,       // OUT DX, AL
    /* EF */ i_outdxax,       // OUT DX, AX
    // ---- row F: 0xF0 - 0xFF ----
    /* F0 */ i_lock,          // LOCK (sets no_interrupt; not a prefix)
    /* F1 */ i_invalid,       // undefined (not characterised)
    /* F2 */ i_repne,         // REPNE prefix
    /* F3 */ i_repe,          // REP/REPE prefix
    /* F4 */ i_hlt,           // HLT
    /* F5 */ i_cmc,           // CMC
    /* F6 */ i_f6pre,         // group 3: TEST imm, NOT, NEG, MUL, IMUL, DIV, IDIV on r/m8
    /* F7 */ i_f7pre,         // group 3: the same on r/m16
    /* F8 */ i_clc,           // CLC
    /* F9 */ i_stc,           // STC
    /* FA */ i_di,            // CLI
    /* FB */ i_ei,            // STI (then interrupt check)
    /* FC */ i_cld,           // CLD
    /* FD */ i_std,           // STD
    /* FE */ i_fepre,         // group 4: INC r/m8, DEC r/m8, /2-/6 as group 5 on r/m16, undefined (/7)
    /* FF */ i_ffpre,         // group 5: INC, DEC, CALL, CALL far, JMP, JMP far, PUSH r/m16, no-op (/7)
};
// clang-format on
