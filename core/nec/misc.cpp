// Data moves, exchanges, address loads, BOUND, flag transfers and flag
// control, port I/O, the segment override prefixes, and the undefined and
// escape opcodes.
#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/modrm.h"
#include "core/nec/port_access.h"
#include "core/nec/prefix.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"

namespace {

constexpr int BOUND_VECTOR = 5;

template <ByteReg r>
inline const uint8_t* mov_byte_immediate(const uint8_t* pc) {
  breg(r) = fetch(pc);
  nec_ICount -= cycles::MOV;
  return pc;
}
template <WordReg r>
inline const uint8_t* mov_word_immediate(const uint8_t* pc) {
  I.regs[r] = fetch_word(pc);
  nec_ICount -= cycles::MOV;
  return pc;
}
template <WordReg r>
inline const uint8_t* xchg_ax(const uint8_t* pc) {
  const uint16_t t = I.regs[AX];
  I.regs[AX] = I.regs[r];
  I.regs[r] = t;
  nec_ICount -= cycles::XCHG_AX;
  return pc;
}

// The prefix lasts exactly one instruction, which it runs itself.
template <SegReg s>
inline const uint8_t* segment_override(const uint8_t* pc) {
  prefix_base = seg_base(s);
  seg_prefix = 1;
  nec_ICount -= cycles::PREFIX;
  pc = run_prefixed(pc);
  seg_prefix = 0;
  return pc;
}

// LES and LDS; the register form reads its pointer at the address its r/m
// field forms (register_form_ea).
template <SegReg s>
inline const uint8_t* load_pointer(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  decode_load_address(m, pc);
  const uint16_t offset = read_ea_word_again();
  const uint16_t segment = read_ea_word_plus(2);
  reg_word(m) = offset;
  I.sregs[s] = segment;
  nec_ICount -= m >= 0xC0 ? cycles::LOAD_POINTER_REG : cycles::LOAD_POINTER;
  return pc;
}

inline uint8_t in_port(uint8_t p) { return cpu_readport(p); }

[[gnu::noinline]] const uint8_t* mov_r8b_memory(uint8_t m, const uint8_t* pc) {
  reg_byte(m) = read_byte(decode_ea(m, pc));
  nec_ICount -= cycles::MOV;
  return pc;
}
[[gnu::noinline]] const uint8_t* mov_r16w_memory(uint8_t m, const uint8_t* pc) {
  decode_ea(m, pc);
  reg_word(m) = read_ea_word_again();
  nec_ICount -= cycles::MOV;
  return pc;
}

}  // namespace

const uint8_t* i_mov_br8(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  write_rm_byte(m, reg_byte(m), pc);
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_wr16(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  write_rm_word(m, reg_word(m), pc);
  nec_ICount -= cycles::MOV;
  return pc;
}
// Loads from memory are out of line, so that the register forms need no
// stack frame.
const uint8_t* i_mov_r8b(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  if (m < 0xC0) return mov_r8b_memory(m, pc);
  reg_byte(m) = rm_reg_byte(m);
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_r16w(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  if (m < 0xC0) return mov_r16w_memory(m, pc);
  reg_word(m) = rm_reg_word(m);
  nec_ICount -= cycles::MOV;
  return pc;
}

// There are four segment registers; register fields 4 to 7 name them again
// (field & 3), so the store is always of a real segment register.
const uint8_t* i_mov_wsreg(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  write_rm_word(m, I.sregs[(m >> 3) & 3], pc);
  nec_ICount -= cycles::MOV_FROM_SREG;
  return pc;
}

// Register fields 4, 6 and 7 name ES, SS and DS again (field & 3), as for
// the store. Field 5, CS again, has not been characterised on the hardware
// and writes nothing. Writing CS through field 1 changes only CS: execution
// goes on at the same IP in the new segment.
const uint8_t* i_mov_sregw(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const uint16_t v = read_rm_word(m, pc);
  const int field = (m >> 3) & 7;
  const int segment = field & 3;
  no_interrupt = 1;
  nec_ICount -= m >= 0xC0 ? cycles::MOV_SREG_REG : cycles::MOV_SREG_MEM;
  if (segment == CS) return field == CS ? far_jump(v, ip_of(pc)) : pc;
  I.sregs[segment] = v;
  if (segment == SS) open_interrupt_shadow();
  return pc;
}

// LEA loads the offset of its address; the register form's address is the
// one its r/m field forms (register_form_ea).
const uint8_t* i_lea(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  decode_load_address(m, pc);
  reg_word(m) = EO;
  nec_ICount -= cycles::LEA;
  return pc;
}

const uint8_t* i_les_dw(const uint8_t* pc) { return load_pointer<ES>(pc); }
const uint8_t* i_lds_dw(const uint8_t* pc) { return load_pointer<DS>(pc); }

// BOUND: signed bounds, the low one at the operand and the high one in the
// next word; the register form reads them at the address its r/m field
// forms (register_form_ea).
const uint8_t* i_chkind(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  decode_address(m, pc);
  const int16_t low = static_cast<int16_t>(read_ea_word_again());
  const int16_t high = static_cast<int16_t>(read_ea_word_plus(2));
  const int16_t index = static_cast<int16_t>(reg_word(m));
  if (index < low || index > high) {
    nec_ICount -= cycles::BOUND_OUT_OF_RANGE;
    return raise_interrupt(pc, BOUND_VECTOR);
  }
  nec_ICount -= cycles::BOUND;
  return pc;
}

const uint8_t* i_mov_bd8(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  if (m >= 0xC0) {
    rm_reg_byte(m) = fetch(pc);
  } else {
    const uint32_t a = decode_ea(m, pc);
    write_byte(a, fetch(pc));
  }
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_wd16(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  if (m >= 0xC0) {
    rm_reg_word(m) = fetch_word(pc);
  } else {
    decode_ea(m, pc);
    write_ea_word_again(fetch_word(pc));
  }
  nec_ICount -= cycles::MOV;
  return pc;
}

const uint8_t* i_mov_aldisp(const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  breg(AL) = read_byte(default_base(DS) + offset);
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_axdisp(const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  I.regs[AX] = read_word_at(default_base(DS), offset);
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_dispal(const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  write_byte(default_base(DS) + offset, breg(AL));
  nec_ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_dispax(const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  write_word_at(default_base(DS), offset, I.regs[AX]);
  nec_ICount -= cycles::MOV;
  return pc;
}

const uint8_t* i_mov_ald8(const uint8_t* pc) { return mov_byte_immediate<AL>(pc); }
const uint8_t* i_mov_cld8(const uint8_t* pc) { return mov_byte_immediate<CL>(pc); }
const uint8_t* i_mov_dld8(const uint8_t* pc) { return mov_byte_immediate<DL>(pc); }
const uint8_t* i_mov_bld8(const uint8_t* pc) { return mov_byte_immediate<BL>(pc); }
const uint8_t* i_mov_ahd8(const uint8_t* pc) { return mov_byte_immediate<AH>(pc); }
const uint8_t* i_mov_chd8(const uint8_t* pc) { return mov_byte_immediate<CH>(pc); }
const uint8_t* i_mov_dhd8(const uint8_t* pc) { return mov_byte_immediate<DH>(pc); }
const uint8_t* i_mov_bhd8(const uint8_t* pc) { return mov_byte_immediate<BH>(pc); }
const uint8_t* i_mov_axd16(const uint8_t* pc) { return mov_word_immediate<AX>(pc); }
const uint8_t* i_mov_cxd16(const uint8_t* pc) { return mov_word_immediate<CX>(pc); }
const uint8_t* i_mov_dxd16(const uint8_t* pc) { return mov_word_immediate<DX>(pc); }
const uint8_t* i_mov_bxd16(const uint8_t* pc) { return mov_word_immediate<BX>(pc); }
const uint8_t* i_mov_spd16(const uint8_t* pc) { return mov_word_immediate<SP>(pc); }
const uint8_t* i_mov_bpd16(const uint8_t* pc) { return mov_word_immediate<BP>(pc); }
const uint8_t* i_mov_sid16(const uint8_t* pc) { return mov_word_immediate<SI>(pc); }
const uint8_t* i_mov_did16(const uint8_t* pc) { return mov_word_immediate<DI>(pc); }

const uint8_t* i_xchg_br8(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const uint8_t v = read_rm_byte(m, pc);
  write_rm_byte_again(m, reg_byte(m));
  reg_byte(m) = v;
  nec_ICount -= m >= 0xC0 ? cycles::XCHG_REG : cycles::XCHG_MEM;
  return pc;
}
const uint8_t* i_xchg_wr16(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const uint16_t v = read_rm_word(m, pc);
  write_rm_word_again(m, reg_word(m));
  reg_word(m) = v;
  nec_ICount -= m >= 0xC0 ? cycles::XCHG_REG : cycles::XCHG_MEM;
  return pc;
}
const uint8_t* i_xchg_axcx(const uint8_t* pc) { return xchg_ax<CX>(pc); }
const uint8_t* i_xchg_axdx(const uint8_t* pc) { return xchg_ax<DX>(pc); }
const uint8_t* i_xchg_axbx(const uint8_t* pc) { return xchg_ax<BX>(pc); }
const uint8_t* i_xchg_axsp(const uint8_t* pc) { return xchg_ax<SP>(pc); }
const uint8_t* i_xchg_axbp(const uint8_t* pc) { return xchg_ax<BP>(pc); }
const uint8_t* i_xchg_axsi(const uint8_t* pc) { return xchg_ax<SI>(pc); }
const uint8_t* i_xchg_axdi(const uint8_t* pc) { return xchg_ax<DI>(pc); }

// A NOP ends only once the queue holds the byte after it: right after a
// refill, before the second word has come, it takes two cycles or three (the
// console's timing loops show it; other one-cycle instructions do not wait).
// A NOP followed by a short jump back to it is an idle loop: the slice's
// remaining cycles are cut down to what the loop would leave over. A round is
// the NOP and the jump, and the NOP's wait when it is odd.
const uint8_t* i_nop(const uint8_t* pc) {
  const uint16_t ip = ip_of(pc);
  nec_ICount -= cycles::ALU_REG;
  const int32_t nextByteDecoded = arrival_of(ip) - 1;
  if (nec_ICount > nextByteDecoded) nec_ICount = nextByteDecoded;
  if (no_interrupt == 0 && nec_ICount > 0) {
    const uint32_t a = seg_base(CS) + ip;
    if (read_byte(a) == 0xEB && read_byte(a + 1) == 0xFD) {
      const bool oddNop = (ip & 1) == 0;
      const int32_t round = cycles::ALU_REG + cycles::JMP_NEAR + (oddNop ? 2 : 0);
      nec_ICount %= round;
    }
  }
  return pc;
}

const uint8_t* i_cbw(const uint8_t* pc) {
  breg(AH) = (breg(AL) & 0x80) ? 0xFF : 0x00;
  nec_ICount -= cycles::ALU_REG;
  return pc;
}
const uint8_t* i_cwd(const uint8_t* pc) {
  I.regs[DX] = (breg(AH) & 0x80) ? 0xFFFF : 0x0000;
  nec_ICount -= cycles::ALU_REG;
  return pc;
}

const uint8_t* i_trans(const uint8_t* pc) {
  breg(AL) = read_byte(default_base(DS) + static_cast<uint16_t>(I.regs[BX] + breg(AL)));
  nec_ICount -= cycles::XLAT;
  return pc;
}


const uint8_t* i_lahf(const uint8_t* pc) {
  breg(AH) = static_cast<uint8_t>(pack_flags());
  nec_ICount -= cycles::LAHF;
  return pc;
}
// SAHF takes CF, PF, AF, ZF and SF from AH; bit 15 of the word it loads is
// always 0, so it clears MF.
const uint8_t* i_sahf(const uint8_t* pc) {
  constexpr uint16_t FROM_AH = FLAG_CF | FLAG_PF | FLAG_AF | FLAG_ZF | FLAG_SF;
  unpack_flags(static_cast<uint16_t>((pack_flags() & 0xFF00) | (breg(AH) & FROM_AH)));
  nec_ICount -= cycles::SAHF;
  return call_out(pc, [] { ws_int_check(); });
}

const uint8_t* i_di(const uint8_t* pc) {
  I.IF = 0;
  nec_ICount -= cycles::FLAG_OP;
  return pc;
}
// An interrupt already pending is taken before the next instruction.
const uint8_t* i_ei(const uint8_t* pc) {
  const uint8_t ifBefore = I.IF;
  I.IF = 1;
  nec_ICount -= cycles::FLAG_OP;
  return after_interrupt_flag_load(pc, ifBefore);
}
const uint8_t* i_cld(const uint8_t* pc) {
  I.DF = 0;
  nec_ICount -= cycles::FLAG_OP;
  return pc;
}
const uint8_t* i_std(const uint8_t* pc) {
  I.DF = 1;
  nec_ICount -= cycles::FLAG_OP;
  return pc;
}

const uint8_t* i_wait(const uint8_t* pc) {
  nec_ICount -= cycles::WAIT;
  return pc;
}
// LOCK is not a prefix here: the next opcode is a step of its own. It costs
// nothing, so a run of LOCK bytes counts as zero-cost steps.
const uint8_t* i_lock(const uint8_t* pc) {
  no_interrupt = 1;
  nec_ICount -= cycles::LOCK;
  zero_cost_step();
  return pc;
}
const uint8_t* i_setalc(const uint8_t* pc) {
  breg(AL) = I.carry_value ? 0xFF : 0x00;
  nec_ICount -= cycles::SALC;
  return pc;
}
// The escape opcodes skip exactly one byte; any displacement of their ModRM
// byte is then run as opcodes.
const uint8_t* i_fpo(const uint8_t* pc) {
  ++pc;
  nec_ICount -= cycles::ESCAPE;
  return pc;
}
// 0x0F (no POP CS and no V20/V30 extended instructions on the V30MZ) and
// 0x63-0x67 (0x64/0x65 are no REPNC/REPC prefixes here): one byte, one
// cycle, nothing else.
const uint8_t* i_undefined(const uint8_t* pc) {
  nec_ICount -= cycles::UNDEFINED;
  return pc;
}
// F1, whose effect on the V30MZ has not been characterised: taken as a
// one-byte no-operation.
const uint8_t* i_invalid(const uint8_t* pc) {
  nec_ICount -= cycles::UNDEFINED;
  return pc;
}

const uint8_t* i_es(const uint8_t* pc) { return segment_override<ES>(pc); }
const uint8_t* i_cs(const uint8_t* pc) { return segment_override<CS>(pc); }
const uint8_t* i_ss(const uint8_t* pc) { return segment_override<SS>(pc); }
const uint8_t* i_ds(const uint8_t* pc) { return segment_override<DS>(pc); }

// Port reads see 256 ports: only the low byte of DX (and the next port
// number within that space for words). Writes pass DX whole. A word is one
// bus cycle: both bytes are read or written at the same moment
// (port_access.h).
namespace {

// Reads at the start of the instruction's last cycle.
template <int32_t cost, bool word>
inline const uint8_t* in_from(const uint8_t* pc, uint8_t port) {
  if (port_read_past_line(cost)) [[unlikely]] return run_in_next_slice();
  nec_ICount -= cost - PORT_READ_BEFORE_END;
  breg(AL) = in_port(port);
  if constexpr (word) breg(AH) = in_port(static_cast<uint8_t>(port + 1));
  nec_ICount -= PORT_READ_BEFORE_END;
  return pc;
}

// Writes at the end of the instruction; a port write may remap the banks
// the code is read from, or raise an interrupt cause.
template <int32_t cost, bool word>
inline const uint8_t* out_to(const uint8_t* pc, uint16_t port) {
  if (port_write_past_line(cost)) [[unlikely]] return run_in_next_slice();
  nec_ICount -= cost;
  return call_out(pc, [port] {
    if constexpr (word) {
      cpu_writeport2(port, I.regs[AX]);
    } else {
      cpu_writeport(port, breg(AL));
    }
    take_interrupt_raised_by_write();
  });
}

}  // namespace

const uint8_t* i_inal(const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return in_from<cycles::IO_IMM, false>(pc, port);
}
const uint8_t* i_inax(const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return in_from<cycles::IO_IMM, true>(pc, port);
}
const uint8_t* i_outal(const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return out_to<cycles::IO_IMM, false>(pc, port);
}
const uint8_t* i_outax(const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return out_to<cycles::IO_IMM, true>(pc, port);
}
const uint8_t* i_inaldx(const uint8_t* pc) { return in_from<cycles::IO_DX, false>(pc, breg(DL)); }
const uint8_t* i_inaxdx(const uint8_t* pc) { return in_from<cycles::IO_DX, true>(pc, breg(DL)); }
const uint8_t* i_outdxal(const uint8_t* pc) { return out_to<cycles::IO_DX, false>(pc, I.regs[DX]); }
const uint8_t* i_outdxax(const uint8_t* pc) { return out_to<cycles::IO_DX, true>(pc, I.regs[DX]); }
