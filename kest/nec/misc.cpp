// Data moves, exchanges, address loads, BOUND, flag transfers and flag
// control, port I/O, the segment override prefixes, and the undefined and
// escape opcodes.
#include "kest/nec/alu.h"
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"
#include "kest/nec/prefix.h"
#include "kest/ws/ports.h"
#include "kest/ws/scanline.h"

namespace {

constexpr int BOUND_VECTOR = 5;

template <ByteReg r>
inline void mov_byte_immediate() {
  breg(r) = fetch();
  nec_ICount -= 1;
}
template <WordReg r>
inline void mov_word_immediate() {
  I.regs[r] = fetch_word();
  nec_ICount -= 1;
}
template <WordReg r>
inline void xchg_ax() {
  const uint16_t t = I.regs[AX];
  I.regs[AX] = I.regs[r];
  I.regs[r] = t;
  nec_ICount -= 3;
}

// The prefix lasts exactly one instruction, which it runs itself.
template <SegReg s>
inline void segment_override() {
  prefix_base = seg_base(s);
  seg_prefix = 1;
  nec_ICount -= 1;
  run_prefixed(fetch());
  seg_prefix = 0;
}

// LES and LDS. A register operand holds no pointer, so the register form
// loads nothing and only costs the instruction's cycles.
template <SegReg s>
inline void load_pointer() {
  const uint8_t m = fetch();
  if (m < 0xC0) {
    GetEA[m]();
    const uint16_t offset = read_word(EA);
    const uint16_t segment = read_word(second_word_address());
    reg_word(m) = offset;
    I.sregs[s] = segment;
  }
  nec_ICount -= 6;
}

inline uint8_t in_port(uint8_t p) { return cpu_readport(p); }

[[gnu::noinline]] void mov_r8b_memory(uint8_t m) {
  reg_byte(m) = read_byte(GetEA[m]());
  nec_ICount -= 1;
}
[[gnu::noinline]] void mov_r16w_memory(uint8_t m) {
  reg_word(m) = read_word(GetEA[m]());
  nec_ICount -= 1;
}

}  // namespace

void i_mov_br8() {
  const uint8_t m = fetch();
  write_rm_byte(m, reg_byte(m));
  nec_ICount -= 1;
}
void i_mov_wr16() {
  const uint8_t m = fetch();
  write_rm_word(m, reg_word(m));
  nec_ICount -= 1;
}
// Loads from memory are out of line, so that the register forms need no
// stack frame.
void i_mov_r8b() {
  const uint8_t m = fetch();
  if (m < 0xC0) return mov_r8b_memory(m);
  reg_byte(m) = rm_reg_byte(m);
  nec_ICount -= 1;
}
void i_mov_r16w() {
  const uint8_t m = fetch();
  if (m < 0xC0) return mov_r16w_memory(m);
  reg_word(m) = rm_reg_word(m);
  nec_ICount -= 1;
}

// There are four segment registers; register fields 4 to 7 name them again
// (field & 3), so the store is always of a real segment register.
void i_mov_wsreg() {
  const uint8_t m = fetch();
  write_rm_word(m, I.sregs[(m >> 3) & 3]);
  nec_ICount -= 1;
}

// Fields 4 to 7 write no register. Writing CS changes only CS: execution goes
// on at the same IP in the new segment.
void i_mov_sregw() {
  const uint8_t m = fetch();
  const uint16_t v = read_rm_word(m);
  const int field = (m >> 3) & 7;
  if (field == CS) {
    set_cs(v);
  } else if (field < 4) {
    I.sregs[field] = v;
  }
  no_interrupt = 1;
  nec_ICount -= m >= 0xC0 ? 2 : 3;
}

// LEA of a register operand has no address to load: the register is left
// as it was.
void i_lea() {
  const uint8_t m = fetch();
  if (m < 0xC0) {
    GetEA[m]();
    reg_word(m) = EO;
  }
  nec_ICount -= 1;
}

void i_les_dw() { load_pointer<ES>(); }
void i_lds_dw() { load_pointer<DS>(); }

// BOUND: unsigned bounds at EA and at the second-word address. A register
// operand holds no pair of bounds, so the register form checks nothing.
void i_chkind() {
  const uint8_t m = fetch();
  nec_ICount -= 13;
  if (m >= 0xC0) return;
  GetEA[m]();
  const uint16_t low = read_word(EA);
  const uint16_t high = read_word(second_word_address());
  const uint16_t index = reg_word(m);
  if (index < low || index > high) {
    nec_ICount -= 7;
    nec_interrupt(BOUND_VECTOR);
  }
}

void i_mov_bd8() {
  const uint8_t m = fetch();
  if (m >= 0xC0) {
    rm_reg_byte(m) = fetch();
  } else {
    const uint32_t a = GetEA[m]();
    write_byte(a, fetch());
  }
  nec_ICount -= 1;
}
void i_mov_wd16() {
  const uint8_t m = fetch();
  if (m >= 0xC0) {
    rm_reg_word(m) = fetch_word();
  } else {
    const uint32_t a = GetEA[m]();
    write_word(a, fetch_word());
  }
  nec_ICount -= 1;
}

void i_mov_aldisp() {
  const uint16_t offset = fetch_word();
  breg(AL) = read_byte(default_base(DS) + offset);
  nec_ICount -= 1;
}
void i_mov_axdisp() {
  const uint16_t offset = fetch_word();
  I.regs[AX] = read_word(default_base(DS) + offset);
  nec_ICount -= 1;
}
void i_mov_dispal() {
  const uint16_t offset = fetch_word();
  write_byte(default_base(DS) + offset, breg(AL));
  nec_ICount -= 1;
}
void i_mov_dispax() {
  const uint16_t offset = fetch_word();
  write_word(default_base(DS) + offset, I.regs[AX]);
  nec_ICount -= 1;
}

void i_mov_ald8() { mov_byte_immediate<AL>(); }
void i_mov_cld8() { mov_byte_immediate<CL>(); }
void i_mov_dld8() { mov_byte_immediate<DL>(); }
void i_mov_bld8() { mov_byte_immediate<BL>(); }
void i_mov_ahd8() { mov_byte_immediate<AH>(); }
void i_mov_chd8() { mov_byte_immediate<CH>(); }
void i_mov_dhd8() { mov_byte_immediate<DH>(); }
void i_mov_bhd8() { mov_byte_immediate<BH>(); }
void i_mov_axd16() { mov_word_immediate<AX>(); }
void i_mov_cxd16() { mov_word_immediate<CX>(); }
void i_mov_dxd16() { mov_word_immediate<DX>(); }
void i_mov_bxd16() { mov_word_immediate<BX>(); }
void i_mov_spd16() { mov_word_immediate<SP>(); }
void i_mov_bpd16() { mov_word_immediate<BP>(); }
void i_mov_sid16() { mov_word_immediate<SI>(); }
void i_mov_did16() { mov_word_immediate<DI>(); }

void i_xchg_br8() {
  const uint8_t m = fetch();
  const uint8_t v = read_rm_byte(m);
  write_rm_byte_again(m, reg_byte(m));
  reg_byte(m) = v;
  nec_ICount -= m >= 0xC0 ? 3 : 5;
}
void i_xchg_wr16() {
  const uint8_t m = fetch();
  const uint16_t v = read_rm_word(m);
  write_rm_word_again(m, reg_word(m));
  reg_word(m) = v;
  nec_ICount -= m >= 0xC0 ? 3 : 5;
}
void i_xchg_axcx() { xchg_ax<CX>(); }
void i_xchg_axdx() { xchg_ax<DX>(); }
void i_xchg_axbx() { xchg_ax<BX>(); }
void i_xchg_axsp() { xchg_ax<SP>(); }
void i_xchg_axbp() { xchg_ax<BP>(); }
void i_xchg_axsi() { xchg_ax<SI>(); }
void i_xchg_axdi() { xchg_ax<DI>(); }

// A NOP followed by a short jump back to it is an idle loop: the slice's
// remaining cycles are cut down to what the loop would leave over.
void i_nop() {
  nec_ICount -= 1;
  if (no_interrupt == 0 && nec_ICount > 0) {
    const uint32_t a = seg_base(CS) + I.ip;
    if (read_byte(a) == 0xEB && read_byte(a + 1) == 0xFD) nec_ICount %= 15;
  }
}

void i_cbw() {
  breg(AH) = (breg(AL) & 0x80) ? 0xFF : 0x00;
  nec_ICount -= 1;
}
void i_cwd() {
  I.regs[DX] = (breg(AH) & 0x80) ? 0xFFFF : 0x0000;
  nec_ICount -= 1;
}

void i_trans() {
  breg(AL) = read_byte(default_base(DS) + static_cast<uint16_t>(I.regs[BX] + breg(AL)));
  nec_ICount -= 5;
}


void i_lahf() {
  breg(AH) = static_cast<uint8_t>(pack_flags());
  nec_ICount -= 2;
}
// SAHF takes CF, PF, AF, ZF and SF from AH; bit 15 of the word it loads is
// always 0, so it clears MF.
void i_sahf() {
  constexpr uint16_t FROM_AH = FLAG_CF | FLAG_PF | FLAG_AF | FLAG_ZF | FLAG_SF;
  unpack_flags(static_cast<uint16_t>((pack_flags() & 0xFF00) | (breg(AH) & FROM_AH)));
  nec_ICount -= 4;
  ws_int_check();
}

void i_di() {
  I.IF = 0;
  nec_ICount -= 4;
}
// An interrupt already pending is taken before the next instruction.
void i_ei() {
  I.IF = 1;
  nec_ICount -= 4;
  ws_int_check();
}
void i_cld() {
  I.DF = 0;
  nec_ICount -= 4;
}
void i_std() {
  I.DF = 1;
  nec_ICount -= 4;
}

void i_wait() { zero_cost_step(); }
// LOCK is not a prefix here: the next opcode is a step of its own.
void i_lock() {
  no_interrupt = 1;
  nec_ICount -= 1;
}
void i_setalc() {
  breg(AL) = I.carry_value ? 0xFF : 0x00;
  nec_ICount -= 3;
}
// The escape opcodes skip exactly one byte; any displacement of their ModRM
// byte is then run as opcodes.
void i_fpo() {
  ++I.ip;
  nec_ICount -= 3;
}
void i_invalid() { nec_ICount -= UNDEFINED_FORM_CYCLES; }

void i_es() { segment_override<ES>(); }
void i_cs() { segment_override<CS>(); }
void i_ss() { segment_override<SS>(); }
void i_ds() { segment_override<DS>(); }

// Port reads see 256 ports: only the low byte of DX (and the next port
// number within that space for words). Writes pass DX whole.
void i_inal() {
  breg(AL) = in_port(fetch());
  nec_ICount -= 6;
}
void i_inax() {
  const uint8_t p = fetch();
  breg(AL) = in_port(p);
  breg(AH) = in_port(static_cast<uint8_t>(p + 1));
  nec_ICount -= 6;
}
void i_outal() {
  cpu_writeport(fetch(), breg(AL));
  nec_ICount -= 6;
}
void i_outax() {
  cpu_writeport2(fetch(), I.regs[AX]);
  nec_ICount -= 6;
}
void i_inaldx() {
  breg(AL) = in_port(breg(DL));
  nec_ICount -= 6;
}
void i_inaxdx() {
  breg(AL) = in_port(breg(DL));
  breg(AH) = in_port(static_cast<uint8_t>(breg(DL) + 1));
  nec_ICount -= 6;
}
void i_outdxal() {
  cpu_writeport(I.regs[DX], breg(AL));
  nec_ICount -= 6;
}
void i_outdxax() {
  cpu_writeport(I.regs[DX], breg(AL));
  cpu_writeport(I.regs[DX] + 1u, breg(AH));
  nec_ICount -= 6;
}
