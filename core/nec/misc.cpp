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
#include "core/nec/run_step.h"

namespace {

constexpr int BOUND_VECTOR = 5;

template <ByteReg r>
inline const uint8_t* mov_byte_immediate(Machine& m, const uint8_t* pc) {
  breg(m, r) = fetch(pc);
  m.cpu.ICount -= cycles::MOV;
  return pc;
}
template <WordReg r>
inline const uint8_t* mov_word_immediate(Machine& m, const uint8_t* pc) {
  m.cpu.I.regs[r] = fetch_word(pc);
  m.cpu.ICount -= cycles::MOV;
  return pc;
}
template <WordReg r>
inline const uint8_t* xchg_ax(Machine& m, const uint8_t* pc) {
  const uint16_t t = m.cpu.I.regs[AX];
  m.cpu.I.regs[AX] = m.cpu.I.regs[r];
  m.cpu.I.regs[r] = t;
  m.cpu.ICount -= cycles::XCHG_AX;
  return pc;
}

// The prefix lasts exactly one instruction, which it runs itself.
template <SegReg s>
inline const uint8_t* segment_override(Machine& m, const uint8_t* pc) {
  begin_segment_override(m, seg_base(m, s));
  m.cpu.ICount -= cycles::PREFIX;
  pc = run_prefixed(m, pc);
  end_segment_override(m);
  return pc;
}

// LES and LDS; the register form reads its pointer at the address its r/m
// field forms (register_form_ea).
template <SegReg s>
inline const uint8_t* load_pointer(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  decode_load_address(m, modrm, pc);
  const uint16_t offset = read_ea_word_again(m);
  const uint16_t segment = read_ea_word_plus(m, 2);
  reg_word(m, modrm) = offset;
  set_data_segment(m, s, segment);
  m.cpu.ICount -= modrm >= 0xC0 ? cycles::LOAD_POINTER_REG : cycles::LOAD_POINTER;
  return pc;
}

inline uint8_t in_port(Machine& m, uint8_t p) { return cpu_readport(m, p); }

// MOV with a memory operand: the general forms, out of line, and one per
// address form, which forms the address inline, makes a store as its tail
// call and leaves an interlock that needs the instruction before decoded
// to the general form.
enum class Mov { StoreByte, StoreWord, LoadByte, LoadWord, ImmediateByte, ImmediateWord };

template <Mov kind>
[[gnu::noinline]] const uint8_t* mov_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  m.cpu.ICount -= cycles::MOV;
  if constexpr (kind == Mov::StoreByte) {
    write_byte(m, decode_ea(m, modrm, pc), reg_byte(m, modrm));
  } else if constexpr (kind == Mov::StoreWord) {
    decode_ea(m, modrm, pc);
    write_ea_word_again(m, reg_word(m, modrm));
  } else if constexpr (kind == Mov::LoadByte) {
    reg_byte(m, modrm) = read_byte(m, decode_ea(m, modrm, pc));
  } else if constexpr (kind == Mov::LoadWord) {
    decode_ea(m, modrm, pc);
    reg_word(m, modrm) = read_ea_word_again(m);
  } else if constexpr (kind == Mov::ImmediateByte) {
    const uint32_t a = decode_ea(m, modrm, pc);
    write_byte(m, a, fetch(pc));
  } else {
    decode_ea(m, modrm, pc);
    write_ea_word_again(m, fetch_word(pc));
  }
  return pc;
}

// The register operand of a memory move: fixed to the ModRM byte's
// register field when the handler is (FROM_MODRM: looked up).
inline constexpr int FROM_MODRM = -1;
template <int field>
inline uint8_t& move_reg_byte(Machine& m, uint8_t modrm) {
  if constexpr (field == FROM_MODRM) return reg_byte(m, modrm);
  return reg_byte_of<static_cast<uint8_t>(field << 3)>(m);
}
template <int field>
inline uint16_t& move_reg_word(Machine& m, uint8_t modrm) {
  if constexpr (field == FROM_MODRM) return reg_word(m, modrm);
  return reg_word_of<static_cast<uint8_t>(field << 3)>(m);
}

// Fixed to an address form and, for a register move with a plain 16-bit
// address (a program's variables), to its register too. Every register for
// every address form would be 672 forms more, 139 KB of code, for 2 host
// instructions a move.
template <Mov kind, uint8_t form, int field = FROM_MODRM>
const uint8_t* mov_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return mov_memory<kind>(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  m.cpu.ICount -= cycles::MOV;
  if constexpr (kind == Mov::StoreByte) {
    return write_byte_then(m, a, move_reg_byte<field>(m, modrm), pc);
  } else if constexpr (kind == Mov::StoreWord) {
    return write_operand_word_then(m, a, move_reg_word<field>(m, modrm), pc);
  } else if constexpr (kind == Mov::LoadByte) {
    move_reg_byte<field>(m, modrm) = read_byte(m, a);
  } else if constexpr (kind == Mov::LoadWord) {
    move_reg_word<field>(m, modrm) = static_cast<uint16_t>(read_operand_word(m, a));
  } else if constexpr (kind == Mov::ImmediateByte) {
    const uint8_t v = fetch(pc);
    return write_byte_then(m, a, v, pc);
  } else {
    const uint16_t v = fetch_word(pc);
    return write_operand_word_then(m, a, v, pc);
  }
  return pc;
}

// The register forms, one per ModRM byte, so that both registers are
// constants in the handler.
template <Mov kind, uint8_t modrm>
const uint8_t* mov_register(Machine& m, uint8_t, const uint8_t* pc) {
  if constexpr (kind == Mov::StoreByte) {
    rm_reg_byte(m, modrm) = reg_byte(m, modrm);
  } else if constexpr (kind == Mov::StoreWord) {
    rm_reg_word(m, modrm) = reg_word(m, modrm);
  } else if constexpr (kind == Mov::LoadByte) {
    reg_byte(m, modrm) = rm_reg_byte(m, modrm);
  } else if constexpr (kind == Mov::LoadWord) {
    reg_word(m, modrm) = rm_reg_word(m, modrm);
  } else if constexpr (kind == Mov::ImmediateByte) {
    rm_reg_byte(m, modrm) = fetch(pc);
  } else {
    rm_reg_word(m, modrm) = fetch_word(pc);
  }
  m.cpu.ICount -= cycles::MOV;
  return pc;
}

// Every form from one table by the ModRM byte, so that a memory form is
// reached without a test of the mode first.
template <Mov kind>
struct MovForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    if constexpr (modrm >= 0xC0) {
      return mov_register<kind, static_cast<uint8_t>(modrm)>;
    } else if constexpr (kind == Mov::ImmediateByte || kind == Mov::ImmediateWord ||
                         address_form(modrm) != DIRECT_ADDRESS) {
      return mov_memory_at<kind, address_form(modrm)>;
    } else {
      return mov_memory_at<kind, DIRECT_ADDRESS, (modrm >> 3) & 7>;
    }
  }
};
template <Mov kind>
constexpr std::array<GroupForm, 256> MOV_FORMS = forms_by_modrm<MovForms<kind>>();

template <Mov kind>
inline const uint8_t* mov(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, MOV_FORMS<kind>);
}

}  // namespace

const uint8_t* i_mov_br8(Machine& m, const uint8_t* pc) { return mov<Mov::StoreByte>(m, pc); }
const uint8_t* i_mov_wr16(Machine& m, const uint8_t* pc) { return mov<Mov::StoreWord>(m, pc); }
const uint8_t* i_mov_r8b(Machine& m, const uint8_t* pc) { return mov<Mov::LoadByte>(m, pc); }
const uint8_t* i_mov_r16w(Machine& m, const uint8_t* pc) { return mov<Mov::LoadWord>(m, pc); }

// There are four segment registers; register fields 4 to 7 name them again
// (field & 3), so the store is always of a real segment register.
const uint8_t* i_mov_wsreg(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  write_rm_word(m, modrm, m.cpu.I.sregs[(modrm >> 3) & 3], pc);
  m.cpu.ICount -= cycles::MOV_FROM_SREG;
  return pc;
}

// Register fields 4, 6 and 7 name ES, SS and DS again (field & 3), as for
// the store. Field 5, CS again, has not been characterised on the hardware
// and writes nothing. Writing CS through field 1 changes only CS: execution
// goes on at the same IP in the new segment.
const uint8_t* i_mov_sregw(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  const uint16_t v = read_rm_word(m, modrm, pc);
  const int field = (modrm >> 3) & 7;
  const int segment = field & 3;
  m.cpu.no_interrupt = 1;
  m.cpu.ICount -= modrm >= 0xC0 ? cycles::MOV_SREG_REG : cycles::MOV_SREG_MEM;
  if (segment == CS) return field == CS ? far_jump(m, v, ip_of(m, pc)) : pc;
  set_data_segment(m, segment, v);
  if (segment == SS) open_interrupt_shadow(m);
  return pc;
}

// LEA loads the offset of its address; the register form's address is the
// one its r/m field forms (register_form_ea).
namespace {

// The memory forms, one per address form, the address formed inline.
template <uint8_t form>
const uint8_t* lea_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if constexpr (two_register_ea(form)) m.cpu.ICount -= cycles::TWO_REGISTER_EA_ADDRESS;
  operand_address<form>(m, pc);
  reg_word(m, modrm) = m.cpu.EO;
  m.cpu.ICount -= cycles::LEA;
  return pc;
}
struct LeaForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    return lea_at<address_form(modrm)>;
  }
};
constexpr std::array<GroupForm, 192> LEA_FORMS = memory_forms_by_modrm<LeaForms>();

}  // namespace

const uint8_t* i_lea(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return LEA_FORMS[modrm](m, pc);
  decode_load_address(m, modrm, pc);
  reg_word(m, modrm) = m.cpu.EO;
  m.cpu.ICount -= cycles::LEA;
  return pc;
}

const uint8_t* i_les_dw(Machine& m, const uint8_t* pc) { return load_pointer<ES>(m, pc); }
const uint8_t* i_lds_dw(Machine& m, const uint8_t* pc) { return load_pointer<DS>(m, pc); }

// BOUND: signed bounds, the low one at the operand and the high one in the
// next word; the register form reads them at the address its r/m field
// forms (register_form_ea).
const uint8_t* i_chkind(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  decode_address(m, modrm, pc);
  const int16_t low = static_cast<int16_t>(read_ea_word_again(m));
  const int16_t high = static_cast<int16_t>(read_ea_word_plus(m, 2));
  const int16_t index = static_cast<int16_t>(reg_word(m, modrm));
  if (index < low || index > high) {
    m.cpu.ICount -= cycles::BOUND_OUT_OF_RANGE;
    return raise_interrupt(m, pc, BOUND_VECTOR);
  }
  m.cpu.ICount -= cycles::BOUND;
  return pc;
}

const uint8_t* i_mov_bd8(Machine& m, const uint8_t* pc) { return mov<Mov::ImmediateByte>(m, pc); }
const uint8_t* i_mov_wd16(Machine& m, const uint8_t* pc) { return mov<Mov::ImmediateWord>(m, pc); }
const uint8_t* i_mov_aldisp(Machine& m, const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  breg(m, AL) = read_byte(m, default_base(m, DS) + offset);
  m.cpu.ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_axdisp(Machine& m, const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  m.cpu.I.regs[AX] = read_word_at(m, default_base(m, DS), offset);
  m.cpu.ICount -= cycles::MOV;
  return pc;
}
const uint8_t* i_mov_dispal(Machine& m, const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  m.cpu.ICount -= cycles::MOV;
  return write_byte_then(m, default_base(m, DS) + offset, breg(m, AL), pc);
}
const uint8_t* i_mov_dispax(Machine& m, const uint8_t* pc) {
  const uint16_t offset = fetch_word(pc);
  m.cpu.ICount -= cycles::MOV;
  return write_word_at_then(m, default_base(m, DS), offset, m.cpu.I.regs[AX], pc);
}

const uint8_t* i_mov_ald8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<AL>(m, pc); }
const uint8_t* i_mov_cld8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<CL>(m, pc); }
const uint8_t* i_mov_dld8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<DL>(m, pc); }
const uint8_t* i_mov_bld8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<BL>(m, pc); }
const uint8_t* i_mov_ahd8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<AH>(m, pc); }
const uint8_t* i_mov_chd8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<CH>(m, pc); }
const uint8_t* i_mov_dhd8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<DH>(m, pc); }
const uint8_t* i_mov_bhd8(Machine& m, const uint8_t* pc) { return mov_byte_immediate<BH>(m, pc); }
const uint8_t* i_mov_axd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<AX>(m, pc); }
const uint8_t* i_mov_cxd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<CX>(m, pc); }
const uint8_t* i_mov_dxd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<DX>(m, pc); }
const uint8_t* i_mov_bxd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<BX>(m, pc); }
const uint8_t* i_mov_spd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<SP>(m, pc); }
const uint8_t* i_mov_bpd16(Machine& m, const uint8_t* pc) { return mov_word_immediate<BP>(m, pc); }
const uint8_t* i_mov_sid16(Machine& m, const uint8_t* pc) { return mov_word_immediate<SI>(m, pc); }
const uint8_t* i_mov_did16(Machine& m, const uint8_t* pc) { return mov_word_immediate<DI>(m, pc); }

namespace {

// The memory forms out of line, so that the register forms need no stack
// frame.
[[gnu::noinline]] const uint8_t* xchg_br8_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint8_t v = read_rm_byte(m, modrm, pc);
  write_rm_byte_again(m, modrm, reg_byte(m, modrm));
  reg_byte(m, modrm) = v;
  m.cpu.ICount -= cycles::XCHG_MEM;
  return pc;
}
[[gnu::noinline]] const uint8_t* xchg_wr16_memory(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const uint16_t v = read_rm_word(m, modrm, pc);
  write_rm_word_again(m, modrm, reg_word(m, modrm));
  reg_word(m, modrm) = v;
  m.cpu.ICount -= cycles::XCHG_MEM;
  return pc;
}

// The memory forms fixed to one address form each: the address formed
// inline, the store made as the tail call.
template <unsigned W, uint8_t form>
const uint8_t* xchg_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if constexpr (W == 8) {
    if (!charge_address_quickly<form>(m)) [[unlikely]] return xchg_br8_memory(m, modrm, pc);
    const uint32_t a = operand_address<form>(m, pc);
    uint8_t& r = reg_byte(m, modrm);
    const uint8_t v = read_byte(m, a);
    const uint8_t old = r;
    r = v;
    m.cpu.ICount -= cycles::XCHG_MEM;
    return write_byte_then(m, a, old, pc);
  } else {
    // A word outside the first bank of RAM, or split at offset 0xFFFF, is
    // left to the general form.
    const uint32_t a = effective_address<form>(m, pc);
    if (a >= LAST_OFFSET || !charge_address_quickly<form>(m)) [[unlikely]]
      return xchg_wr16_memory(m, modrm, pc);
    pc += address_shape(form).displacement;
    uint16_t& r = reg_word(m, modrm);
    const uint16_t v = load_ram_word(m, a);
    const uint16_t old = r;
    r = v;
    m.cpu.ICount -= cycles::XCHG_MEM;
    return write_operand_word_then(m, a, old, pc);
  }
}
template <unsigned W>
struct XchgMemoryForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    return xchg_memory_at<W, address_form(modrm)>;
  }
};
template <unsigned W>
constexpr std::array<GroupForm, 192> XCHG_MEMORY_FORMS = memory_forms_by_modrm<XchgMemoryForms<W>>();

}  // namespace

const uint8_t* i_xchg_br8(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return XCHG_MEMORY_FORMS<8>[modrm](m, pc);
  uint8_t& a = rm_reg_byte(m, modrm);
  uint8_t& b = reg_byte(m, modrm);
  const uint8_t v = a;
  a = b;
  b = v;
  m.cpu.ICount -= cycles::XCHG_REG;
  return pc;
}
const uint8_t* i_xchg_wr16(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return XCHG_MEMORY_FORMS<16>[modrm](m, pc);
  uint16_t& a = rm_reg_word(m, modrm);
  uint16_t& b = reg_word(m, modrm);
  const uint16_t v = a;
  a = b;
  b = v;
  m.cpu.ICount -= cycles::XCHG_REG;
  return pc;
}
const uint8_t* i_xchg_axcx(Machine& m, const uint8_t* pc) { return xchg_ax<CX>(m, pc); }
const uint8_t* i_xchg_axdx(Machine& m, const uint8_t* pc) { return xchg_ax<DX>(m, pc); }
const uint8_t* i_xchg_axbx(Machine& m, const uint8_t* pc) { return xchg_ax<BX>(m, pc); }
const uint8_t* i_xchg_axsp(Machine& m, const uint8_t* pc) { return xchg_ax<SP>(m, pc); }
const uint8_t* i_xchg_axbp(Machine& m, const uint8_t* pc) { return xchg_ax<BP>(m, pc); }
const uint8_t* i_xchg_axsi(Machine& m, const uint8_t* pc) { return xchg_ax<SI>(m, pc); }
const uint8_t* i_xchg_axdi(Machine& m, const uint8_t* pc) { return xchg_ax<DI>(m, pc); }

// A NOP ends only once the queue holds the byte after it: right after a
// refill, before the second word has come, it takes two cycles or three (the
// console's timing loops show it; other one-cycle instructions do not wait).
// A NOP followed by a short jump back to it is an idle loop: the slice's
// remaining cycles are cut down to what the loop would leave over. A round is
// the NOP and the jump, and the NOP's wait when it is odd.
const uint8_t* i_nop(Machine& m, const uint8_t* pc) {
  const uint16_t ip = ip_of(m, pc);
  m.cpu.ICount -= cycles::ALU_REG;
  const int32_t nextByteDecoded = arrival_of(m, ip) - 1;
  if (m.cpu.ICount > nextByteDecoded) m.cpu.ICount = nextByteDecoded;
  if (m.cpu.no_interrupt == 0 && m.cpu.ICount > 0) {
    const uint32_t a = seg_base(m, CS) + ip;
    if (read_byte(m, a) == 0xEB && read_byte(m, a + 1) == 0xFD) {
      const bool oddNop = (ip & 1) == 0;
      const int32_t round = cycles::ALU_REG + cycles::JMP_NEAR + (oddNop ? 2 : 0);
      m.cpu.ICount %= round;
    }
  }
  return pc;
}

const uint8_t* i_cbw(Machine& m, const uint8_t* pc) {
  breg(m, AH) = (breg(m, AL) & 0x80) ? 0xFF : 0x00;
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}
const uint8_t* i_cwd(Machine& m, const uint8_t* pc) {
  m.cpu.I.regs[DX] = (breg(m, AH) & 0x80) ? 0xFFFF : 0x0000;
  m.cpu.ICount -= cycles::ALU_REG;
  return pc;
}

const uint8_t* i_trans(Machine& m, const uint8_t* pc) {
  breg(m, AL) =
      read_byte(m, default_base(m, DS) + static_cast<uint16_t>(m.cpu.I.regs[BX] + breg(m, AL)));
  m.cpu.ICount -= cycles::XLAT;
  return pc;
}

const uint8_t* i_lahf(Machine& m, const uint8_t* pc) {
  breg(m, AH) = static_cast<uint8_t>(pack_flags(m));
  m.cpu.ICount -= cycles::LAHF;
  return pc;
}
// SAHF takes CF, PF, AF, ZF and SF from AH; bit 15 of the word it loads is
// always 0, so it clears MF.
const uint8_t* i_sahf(Machine& m, const uint8_t* pc) {
  constexpr uint16_t FROM_AH = FLAG_CF | FLAG_PF | FLAG_AF | FLAG_ZF | FLAG_SF;
  unpack_flags(m, static_cast<uint16_t>((pack_flags(m) & 0xFF00) | (breg(m, AH) & FROM_AH)));
  m.cpu.ICount -= cycles::SAHF;
  return call_out(m, pc, [&] { ws_int_check(m); });
}

const uint8_t* i_di(Machine& m, const uint8_t* pc) {
  m.cpu.I.IF = 0;
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}
// An interrupt already pending is taken before the next instruction.
const uint8_t* i_ei(Machine& m, const uint8_t* pc) {
  const uint8_t ifBefore = m.cpu.I.IF;
  m.cpu.I.IF = 1;
  m.cpu.ICount -= cycles::FLAG_OP;
  return after_interrupt_flag_load(m, pc, ifBefore);
}
const uint8_t* i_cld(Machine& m, const uint8_t* pc) {
  set_direction_flag(m, false);
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}
const uint8_t* i_std(Machine& m, const uint8_t* pc) {
  set_direction_flag(m, true);
  m.cpu.ICount -= cycles::FLAG_OP;
  return pc;
}

const uint8_t* i_wait(Machine& m, const uint8_t* pc) {
  m.cpu.ICount -= cycles::WAIT;
  return pc;
}
// LOCK is not a prefix here: the next opcode is a step of its own. It costs
// nothing, so a run of LOCK bytes counts as zero-cost steps.
const uint8_t* i_lock(Machine& m, const uint8_t* pc) {
  m.cpu.no_interrupt = 1;
  m.cpu.ICount -= cycles::LOCK;
  zero_cost_step(m);
  return pc;
}
const uint8_t* i_setalc(Machine& m, const uint8_t* pc) {
  breg(m, AL) = m.cpu.I.carry_value ? 0xFF : 0x00;
  m.cpu.ICount -= cycles::SALC;
  return pc;
}
// The escape opcodes skip exactly one byte; any displacement of their ModRM
// byte is then run as opcodes.
const uint8_t* i_fpo(Machine& m, const uint8_t* pc) {
  ++pc;
  m.cpu.ICount -= cycles::ESCAPE;
  return pc;
}
// 0x0F (no POP CS and no V20/V30 extended instructions on the V30MZ) and
// 0x63-0x67 (0x64/0x65 are no REPNC/REPC prefixes here): one byte, one
// cycle, nothing else.
const uint8_t* i_undefined(Machine& m, const uint8_t* pc) {
  m.cpu.ICount -= cycles::UNDEFINED;
  return pc;
}
// F1, whose effect on the V30MZ has not been characterised: taken as a
// one-byte no-operation.
const uint8_t* i_invalid(Machine& m, const uint8_t* pc) {
  m.cpu.ICount -= cycles::UNDEFINED;
  return pc;
}

const uint8_t* i_es(Machine& m, const uint8_t* pc) { return segment_override<ES>(m, pc); }
const uint8_t* i_cs(Machine& m, const uint8_t* pc) { return segment_override<CS>(m, pc); }
const uint8_t* i_ss(Machine& m, const uint8_t* pc) { return segment_override<SS>(m, pc); }
const uint8_t* i_ds(Machine& m, const uint8_t* pc) { return segment_override<DS>(m, pc); }

// Port reads see 256 ports: only the low byte of DX (and the next port
// number within that space for words). Writes pass DX whole. A word is one
// bus cycle: both bytes are read or written at the same moment
// (port_access.h).
namespace {

// Reads at the start of the instruction's last cycle.
template <int32_t cost, bool word>
inline const uint8_t* in_from(Machine& m, const uint8_t* pc, uint8_t port) {
  if (port_read_past_line(m, cost)) [[unlikely]]
    return run_in_next_slice(m);
  m.cpu.ICount -= cost - PORT_READ_BEFORE_END;
  breg(m, AL) = in_port(m, port);
  if constexpr (word) breg(m, AH) = in_port(m, static_cast<uint8_t>(port + 1));
  m.cpu.ICount -= PORT_READ_BEFORE_END;
  return pc;
}

// Writes at the end of the instruction; a port write may remap the banks
// the code is read from, or raise an interrupt cause.
template <int32_t cost, bool word>
inline const uint8_t* out_to(Machine& m, const uint8_t* pc, uint16_t port) {
  if (port_write_past_line(m, cost)) [[unlikely]]
    return run_in_next_slice(m);
  m.cpu.ICount -= cost;
  return call_out(m, pc, [&m, port] {
    if constexpr (word) {
      cpu_writeport2(m, port, m.cpu.I.regs[AX]);
    } else {
      cpu_writeport(m, port, breg(m, AL));
    }
    take_interrupt_raised_by_write(m);
  });
}

}  // namespace

const uint8_t* i_inal(Machine& m, const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return in_from<cycles::IO_IMM, false>(m, pc, port);
}
const uint8_t* i_inax(Machine& m, const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return in_from<cycles::IO_IMM, true>(m, pc, port);
}
const uint8_t* i_outal(Machine& m, const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return out_to<cycles::IO_IMM, false>(m, pc, port);
}
const uint8_t* i_outax(Machine& m, const uint8_t* pc) {
  const uint8_t port = fetch(pc);
  return out_to<cycles::IO_IMM, true>(m, pc, port);
}
const uint8_t* i_inaldx(Machine& m, const uint8_t* pc) {
  return in_from<cycles::IO_DX, false>(m, pc, breg(m, DL));
}
const uint8_t* i_inaxdx(Machine& m, const uint8_t* pc) {
  return in_from<cycles::IO_DX, true>(m, pc, breg(m, DL));
}
const uint8_t* i_outdxal(Machine& m, const uint8_t* pc) {
  return out_to<cycles::IO_DX, false>(m, pc, m.cpu.I.regs[DX]);
}
const uint8_t* i_outdxax(Machine& m, const uint8_t* pc) {
  return out_to<cycles::IO_DX, true>(m, pc, m.cpu.I.regs[DX]);
}

namespace {

// The steps of the form tables above, by ModRM byte (run_step.h).
template <Mov kind, uint8_t op>
constexpr std::array<NecRunStepFunction*, 256> MOV_RUN_STEPS = run_forms_by_modrm<MovForms<kind>, op>();

}  // namespace

namespace {

// Whether MOV [addr16], AL or AX stores to the plain RAM below the tiles:
// the guard of its step in a run (run_step.h), pc after the opcode. The
// loads never call out.
inline bool direct_store_below_tiles(Machine& m, const uint8_t* pc) {
  uint16_t offset;
  std::memcpy(&offset, pc, sizeof offset);
  return word_below_tiles(default_base(m, DS) + offset);
}

}  // namespace

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* misc_run_step(uint8_t op, uint8_t modrm, bool notesPrevious) {
  switch (op) {
    case 0x86: return run_handler_step<i_xchg_br8>(notesPrevious);  // XCHG r/m8, r8
    case 0x87: return run_handler_step<i_xchg_wr16>(notesPrevious);  // XCHG r/m16, r16
    case 0x88: return MOV_RUN_STEPS<Mov::StoreByte, 0x88>[modrm];  // MOV r/m8, r8
    case 0x89: return MOV_RUN_STEPS<Mov::StoreWord, 0x89>[modrm];  // MOV r/m16, r16
    case 0x8A: return MOV_RUN_STEPS<Mov::LoadByte, 0x8A>[modrm];  // MOV r8, r/m8
    case 0x8B: return MOV_RUN_STEPS<Mov::LoadWord, 0x8B>[modrm];  // MOV r16, r/m16
    case 0x8C: return run_handler_step<i_mov_wsreg>(notesPrevious);  // MOV r/m16, sreg
    case 0x8D: return run_handler_step<i_lea>(notesPrevious);  // LEA r16, m (mode 3: register-pair address)
    case 0x91: return run_handler_step<i_xchg_axcx, false>(notesPrevious);  // XCHG AX, CX
    case 0x92: return run_handler_step<i_xchg_axdx, false>(notesPrevious);  // XCHG AX, DX
    case 0x93: return run_handler_step<i_xchg_axbx, false>(notesPrevious);  // XCHG AX, BX
    case 0x94: return run_handler_step<i_xchg_axsp, false>(notesPrevious);  // XCHG AX, SP
    case 0x95: return run_handler_step<i_xchg_axbp, false>(notesPrevious);  // XCHG AX, BP
    case 0x96: return run_handler_step<i_xchg_axsi, false>(notesPrevious);  // XCHG AX, SI
    case 0x97: return run_handler_step<i_xchg_axdi, false>(notesPrevious);  // XCHG AX, DI
    case 0x98: return run_handler_step<i_cbw, false>(notesPrevious);  // CBW
    case 0x99: return run_handler_step<i_cwd, false>(notesPrevious);  // CWD
    case 0x9F: return run_handler_step<i_lahf, false>(notesPrevious);  // LAHF
    case 0xA0: return run_handler_step<i_mov_aldisp, false>(notesPrevious);  // MOV AL, [addr16]
    case 0xA1: return run_handler_step<i_mov_axdisp, false>(notesPrevious);  // MOV AX, [addr16]
    case 0xA2: return run_guarded_step<i_mov_dispal, direct_store_below_tiles>;  // MOV [addr16], AL
    case 0xA3: return run_guarded_step<i_mov_dispax, direct_store_below_tiles>;  // MOV [addr16], AX
    case 0xB0: return run_handler_step<i_mov_ald8, false>(notesPrevious);  // MOV AL, imm8
    case 0xB1: return run_handler_step<i_mov_cld8, false>(notesPrevious);  // MOV CL, imm8
    case 0xB2: return run_handler_step<i_mov_dld8, false>(notesPrevious);  // MOV DL, imm8
    case 0xB3: return run_handler_step<i_mov_bld8, false>(notesPrevious);  // MOV BL, imm8
    case 0xB4: return run_handler_step<i_mov_ahd8, false>(notesPrevious);  // MOV AH, imm8
    case 0xB5: return run_handler_step<i_mov_chd8, false>(notesPrevious);  // MOV CH, imm8
    case 0xB6: return run_handler_step<i_mov_dhd8, false>(notesPrevious);  // MOV DH, imm8
    case 0xB7: return run_handler_step<i_mov_bhd8, false>(notesPrevious);  // MOV BH, imm8
    case 0xB8: return run_handler_step<i_mov_axd16, false>(notesPrevious);  // MOV AX, imm16
    case 0xB9: return run_handler_step<i_mov_cxd16, false>(notesPrevious);  // MOV CX, imm16
    case 0xBA: return run_handler_step<i_mov_dxd16, false>(notesPrevious);  // MOV DX, imm16
    case 0xBB: return run_handler_step<i_mov_bxd16, false>(notesPrevious);  // MOV BX, imm16
    case 0xBC: return run_handler_step<i_mov_spd16, false>(notesPrevious);  // MOV SP, imm16
    case 0xBD: return run_handler_step<i_mov_bpd16, false>(notesPrevious);  // MOV BP, imm16
    case 0xBE: return run_handler_step<i_mov_sid16, false>(notesPrevious);  // MOV SI, imm16
    case 0xBF: return run_handler_step<i_mov_did16, false>(notesPrevious);  // MOV DI, imm16
    case 0xC6: return MOV_RUN_STEPS<Mov::ImmediateByte, 0xC6>[modrm];  // MOV r/m8, imm8
    case 0xC7: return MOV_RUN_STEPS<Mov::ImmediateWord, 0xC7>[modrm];  // MOV r/m16, imm16
    case 0xD7: return run_handler_step<i_trans, false>(notesPrevious);  // XLAT
    case 0xFC: return run_handler_step<i_cld, false>(notesPrevious);  // CLD
    case 0xFD: return run_handler_step<i_std, false>(notesPrevious);  // STD
    default: return nullptr;
  }
}
