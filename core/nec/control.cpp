// Transfers of control: conditional and unconditional jumps, calls and
// returns, loops, software interrupts, IRET, group 5 and HLT. New IP values
// wrap at 16 bits.
#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/modrm.h"
#include "core/ws/scanline.h"

namespace {

// After the instruction's cycles are charged.
inline const uint8_t* jump_relative(const uint8_t* pc, int32_t displacement) {
  return jump_to(static_cast<uint16_t>(ip_of(pc) + displacement));
}

inline const uint8_t* jump_if(const uint8_t* pc, bool condition) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  if (condition) {
    nec_ICount -= cycles::JCC_TAKEN;
    return jump_relative(pc, d);
  }
  nec_ICount -= cycles::JCC_NOT_TAKEN;
  return pc;
}

constexpr int INTO_VECTOR = 4;
constexpr int BREAKPOINT_VECTOR = 3;

}  // namespace

const uint8_t* i_jo(const uint8_t* pc) { return jump_if(pc, flag_of()); }
const uint8_t* i_jno(const uint8_t* pc) { return jump_if(pc, !flag_of()); }
const uint8_t* i_jc(const uint8_t* pc) { return jump_if(pc, I.carry_value != 0); }
const uint8_t* i_jnc(const uint8_t* pc) { return jump_if(pc, I.carry_value == 0); }
const uint8_t* i_jz(const uint8_t* pc) { return jump_if(pc, flag_zf()); }
const uint8_t* i_jnz(const uint8_t* pc) { return jump_if(pc, !flag_zf()); }
const uint8_t* i_jce(const uint8_t* pc) { return jump_if(pc, I.carry_value != 0 || flag_zf()); }
const uint8_t* i_jnce(const uint8_t* pc) { return jump_if(pc, I.carry_value == 0 && !flag_zf()); }
const uint8_t* i_js(const uint8_t* pc) { return jump_if(pc, flag_sf()); }
const uint8_t* i_jns(const uint8_t* pc) { return jump_if(pc, !flag_sf()); }
const uint8_t* i_jp(const uint8_t* pc) { return jump_if(pc, flag_pf()); }
const uint8_t* i_jnp(const uint8_t* pc) { return jump_if(pc, !flag_pf()); }
// JL and JNL test SF and OF only.
const uint8_t* i_jl(const uint8_t* pc) { return jump_if(pc, flag_sf() != flag_of()); }
const uint8_t* i_jnl(const uint8_t* pc) { return jump_if(pc, flag_sf() == flag_of()); }
const uint8_t* i_jle(const uint8_t* pc) { return jump_if(pc, flag_zf() || flag_sf() != flag_of()); }
const uint8_t* i_jnle(const uint8_t* pc) {
  return jump_if(pc, !flag_zf() && flag_sf() == flag_of());
}

// A jump to itself is an idle loop waiting for an interrupt: the slice's
// remaining cycles are cut down to what the loop would leave over (each
// round costs the jump alone: its target is the word the queue refills from).
const uint8_t* i_jmp_d8(const uint8_t* pc) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  nec_ICount -= cycles::JMP_NEAR;
  if (d == -2 && no_interrupt == 0 && nec_ICount > 0) nec_ICount %= cycles::JMP_NEAR;
  return jump_relative(pc, d);
}
const uint8_t* i_jmp_d16(const uint8_t* pc) {
  const uint16_t d = fetch_word(pc);
  nec_ICount -= cycles::JMP_NEAR;
  return jump_relative(pc, d);
}
const uint8_t* i_jmp_far(const uint8_t* pc) {
  const uint16_t ip = fetch_word(pc);
  const uint16_t cs = fetch_word(pc);
  nec_ICount -= cycles::JMP_FAR;
  return far_jump(cs, ip);
}

const uint8_t* i_call_d16(const uint8_t* pc) {
  const uint16_t d = fetch_word(pc);
  push(ip_of(pc));
  nec_ICount -= cycles::CALL_NEAR;
  return jump_relative(pc, d);
}
const uint8_t* i_call_far(const uint8_t* pc) {
  const uint16_t ip = fetch_word(pc);
  const uint16_t cs = fetch_word(pc);
  push(I.sregs[CS]);
  push(ip_of(pc));
  nec_ICount -= cycles::CALL_FAR;
  return far_jump(cs, ip);
}

const uint8_t* i_ret(const uint8_t*) {
  const uint16_t ip = pop();
  nec_ICount -= cycles::RET;
  return jump_to(ip);
}
const uint8_t* i_ret_d16(const uint8_t* pc) {
  const uint16_t n = fetch_word(pc);
  const uint16_t ip = pop();
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + n);
  nec_ICount -= cycles::RET;
  return jump_to(ip);
}
const uint8_t* i_retf(const uint8_t*) {
  const uint16_t ip = pop();
  const uint16_t cs = pop();
  nec_ICount -= cycles::RETF;
  return far_jump(cs, ip);
}
const uint8_t* i_retf_d16(const uint8_t* pc) {
  const uint16_t n = fetch_word(pc);
  const uint16_t ip = pop();
  const uint16_t cs = pop();
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + n);
  nec_ICount -= cycles::RETF_IMM;
  return far_jump(cs, ip);
}
const uint8_t* i_iret(const uint8_t*) {
  const uint16_t ip = pop();
  const uint16_t cs = pop();
  const uint8_t ifBefore = I.IF;
  unpack_flags(pop());
  nec_ICount -= cycles::IRET;
  if (I.TF) nec_leave_fast_loop();
  return after_interrupt_flag_load(far_jump(cs, ip), ifBefore);
}

const uint8_t* i_loopne(const uint8_t* pc) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  --I.regs[CX];
  if (I.regs[CX] != 0 && !flag_zf()) {
    nec_ICount -= cycles::LOOPCC_TAKEN;
    return jump_relative(pc, d);
  }
  nec_ICount -= cycles::LOOPCC_NOT_TAKEN;
  return pc;
}
const uint8_t* i_loope(const uint8_t* pc) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  --I.regs[CX];
  if (I.regs[CX] != 0 && flag_zf()) {
    nec_ICount -= cycles::LOOPCC_TAKEN;
    return jump_relative(pc, d);
  }
  nec_ICount -= cycles::LOOPCC_NOT_TAKEN;
  return pc;
}
const uint8_t* i_loop(const uint8_t* pc) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  --I.regs[CX];
  if (I.regs[CX] != 0) {
    nec_ICount -= cycles::LOOP_TAKEN;
    return jump_relative(pc, d);
  }
  nec_ICount -= cycles::LOOP_NOT_TAKEN;
  return pc;
}
const uint8_t* i_jcxz(const uint8_t* pc) {
  const int8_t d = static_cast<int8_t>(fetch(pc));
  if (I.regs[CX] == 0) {
    nec_ICount -= cycles::JCXZ_TAKEN;
    return jump_relative(pc, d);
  }
  nec_ICount -= cycles::JCXZ_NOT_TAKEN;
  return pc;
}

// The pushed IP is that of the next instruction.
const uint8_t* i_int(const uint8_t* pc) {
  const uint8_t n = fetch(pc);
  nec_ICount -= cycles::INT_IMM;
  return raise_interrupt(pc, n);
}
const uint8_t* i_int3(const uint8_t* pc) {
  nec_ICount -= cycles::INT3;
  return raise_interrupt(pc, BREAKPOINT_VECTOR);
}
const uint8_t* i_into(const uint8_t* pc) {
  if (flag_of()) {
    nec_ICount -= cycles::INTO_TAKEN;
    return raise_interrupt(pc, INTO_VECTOR);
  }
  nec_ICount -= cycles::INTO_NOT_TAKEN;
  return pc;
}

// Group 5 (and group 4 fields 2-6, which the V30MZ runs as these on a word
// operand). The far CALL and JMP read their pointer in memory, in the
// register form at the address the r/m field forms (register_form_ea).
// Field 7 does nothing: two bytes (and any displacement), one cycle.
const uint8_t* group5(uint8_t m, const uint8_t* pc) {
  const bool reg = m >= 0xC0;
  switch ((m >> 3) & 7) {
    case 0:
    case 1: {
      const uint16_t v = read_rm_word(m, pc);
      const uint32_t r = (m & 0x08) ? flags_dec<16>(v) : flags_inc<16>(v);
      write_rm_word_again(m, static_cast<uint16_t>(r));
      nec_ICount -= reg ? cycles::ALU_REG : cycles::INC_DEC_MEM;
      return pc;
    }
    case 2: {
      const uint16_t target = read_rm_word(m, pc);
      push(ip_of(pc));
      nec_ICount -= reg ? cycles::CALL_NEAR_REG : cycles::CALL_NEAR_MEM;
      return jump_to(target);
    }
    case 3: {
      // CS and IP are pushed before the pointer is read, so a pointer in
      // the slots just written yields the return address itself.
      decode_address(m, pc);
      push(I.sregs[CS]);
      push(ip_of(pc));
      const uint16_t ip = read_ea_word_again();
      const uint16_t cs = read_ea_word_plus(2);
      nec_ICount -= cycles::CALL_FAR_MEM;
      return far_jump(cs, ip);
    }
    case 4: {
      const uint16_t target = read_rm_word(m, pc);
      nec_ICount -= reg ? cycles::JMP_NEAR_REG : cycles::JMP_NEAR_MEM;
      return jump_to(target);
    }
    case 5: {
      decode_address(m, pc);
      nec_ICount -= cycles::JMP_FAR_MEM;
      const uint16_t ip = read_ea_word_again();
      return far_jump(read_ea_word_plus(2), ip);
    }
    case 6: {
      // PUSH SP this way stores what PUSH SP (0x54) stores: SP after its
      // decrement. A memory operand is read before SP moves.
      const uint16_t v = m == 0xF4 ? static_cast<uint16_t>(I.regs[SP] - 2) : read_rm_word(m, pc);
      push(v);
      nec_ICount -= reg ? cycles::PUSH : cycles::PUSH_MEM;
      return pc;
    }
    default:
      if (!reg) decode_ea(m, pc);
      nec_ICount -= cycles::UNDEFINED;
      return pc;
  }
}

const uint8_t* i_ffpre(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  return group5(m, pc);
}

// HLT stops the processor until the interrupt controller asserts its line
// (nec_execute idles the slices meanwhile, and the queue fills). With a
// request already pending it ends at once: with IF set the interrupt is
// taken, returning after the HLT; with IF clear execution simply goes on.
const uint8_t* i_hlt(const uint8_t* pc) {
  if (ws_irq_lineAsserted()) {
    nec_ICount -= cycles::HLT_WITH_REQUEST;
    return call_out(pc, [] { ws_int_check(); });
  }
  I.halted = 1;
  nec_ICount = 0;
  queue_full_at(ip_of(pc));
  return pc;
}
