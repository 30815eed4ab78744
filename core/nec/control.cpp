// Transfers of control: conditional and unconditional jumps, calls and
// returns, loops, software interrupts, IRET, group 5 and HLT. New IP values
// wrap at 16 bits.
#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/modrm.h"
#include "core/ws/scanline.h"
#include "core/nec/run_step.h"

namespace {

// The displacement of a short jump, pc moved past it and then hidden from
// the compiler: GCC keeps it in the register it came in, which a jump not
// taken returns as it is (a register move fewer on either path, measured).
inline int8_t fetch_short_displacement(const uint8_t*& pc) {
  const auto d = static_cast<int8_t>(*pc);
  ++pc;
  asm("" : "+r"(pc));
  return d;
}

// After the instruction's cycles are charged.
inline const uint8_t* jump_relative(Machine& m, const uint8_t* pc, int32_t displacement) {
  return jump_to(m, static_cast<uint16_t>(ip_of(m, pc) + displacement));
}

inline const uint8_t* jump_if(Machine& m, const uint8_t* pc, bool condition) {
  const int8_t d = fetch_short_displacement(pc);
  if (condition) {
    m.cpu.ICount -= cycles::JCC_TAKEN;
    return jump_relative(m, pc, d);
  }
  m.cpu.ICount -= cycles::JCC_NOT_TAKEN;
  return pc;
}

// The rest of a near call whose return address does not lie whole in RAM
// (see stack_word_in_ram), reached by a tail call, SP already moved (read
// again here, so that the common path needs no copy of it).
[[gnu::noinline]] const uint8_t* call_near_elsewhere(Machine& m, uint16_t ip, uint16_t target) {
  stack_write_elsewhere(m, stack_base(m), m.cpu.I.regs[SP], ip);
  m.cpu.ICount -= cycles::CALL_NEAR;
  return jump_to(m, target);
}

// The rest of a near return whose address does not lie whole in RAM (see
// stack_word_in_ram), reached by a tail call.
[[gnu::noinline]] const uint8_t* ret_elsewhere(Machine& m) {
  const uint16_t ip = pop(m);
  m.cpu.ICount -= cycles::RET;
  return jump_to(m, ip);
}

constexpr int INTO_VECTOR = 4;
constexpr int BREAKPOINT_VECTOR = 3;

}  // namespace

namespace {

// The sixteen conditions of the conditional jumps, by the opcode's low
// four bits. JL and JNL test SF and OF only.
template <uint8_t condition>
inline bool condition_holds(Machine& m) {
  static_assert(condition < 16);
  switch (condition) {
    case 0x0: return flag_of(m);                                   // JO
    case 0x1: return !flag_of(m);                                  // JNO
    case 0x2: return m.cpu.I.carry_value != 0;                     // JC
    case 0x3: return m.cpu.I.carry_value == 0;                     // JNC
    case 0x4: return flag_zf(m);                                   // JZ
    case 0x5: return !flag_zf(m);                                  // JNZ
    case 0x6: return m.cpu.I.carry_value != 0 || flag_zf(m);       // JCE (below or equal)
    case 0x7: return m.cpu.I.carry_value == 0 && !flag_zf(m);      // JNCE (above)
    case 0x8: return flag_sf(m);                                   // JS
    case 0x9: return !flag_sf(m);                                  // JNS
    case 0xA: return flag_pf(m);                                   // JP
    case 0xB: return !flag_pf(m);                                  // JNP
    case 0xC: return flag_sf(m) != flag_of(m);                     // JL
    case 0xD: return flag_sf(m) == flag_of(m);                     // JNL
    case 0xE: return flag_zf(m) || flag_sf(m) != flag_of(m);       // JLE
    default: return !flag_zf(m) && flag_sf(m) == flag_of(m);       // JNLE
  }
}

}  // namespace

const uint8_t* i_jo(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x0>(m)); }
const uint8_t* i_jno(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x1>(m)); }
const uint8_t* i_jc(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x2>(m)); }
const uint8_t* i_jnc(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x3>(m)); }
const uint8_t* i_jz(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x4>(m)); }
const uint8_t* i_jnz(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x5>(m)); }
const uint8_t* i_jce(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x6>(m)); }
const uint8_t* i_jnce(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x7>(m)); }
const uint8_t* i_js(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x8>(m)); }
const uint8_t* i_jns(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0x9>(m)); }
const uint8_t* i_jp(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xA>(m)); }
const uint8_t* i_jnp(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xB>(m)); }
const uint8_t* i_jl(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xC>(m)); }
const uint8_t* i_jnl(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xD>(m)); }
const uint8_t* i_jle(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xE>(m)); }
const uint8_t* i_jnle(Machine& m, const uint8_t* pc) { return jump_if(m, pc, condition_holds<0xF>(m)); }

namespace {
// A jump to itself is an idle loop waiting for an interrupt: the slice's
// remaining cycles are cut down to what the loop would leave over (each
// round costs the jump alone: its target is the word the queue refills from).
// Out of line, so that the remainder it takes leaves every other jump's
// registers alone.
[[gnu::noinline]] const uint8_t* jump_to_itself(Machine& m, const uint8_t* pc) {
  m.cpu.ICount -= cycles::JMP_NEAR;
  if (m.cpu.no_interrupt == 0 && m.cpu.ICount > 0) m.cpu.ICount %= cycles::JMP_NEAR;
  return jump_relative(m, pc, -2);
}
}  // namespace
const uint8_t* i_jmp_d8(Machine& m, const uint8_t* pc) {
  const int8_t d = fetch_short_displacement(pc);
  if (d == -2) [[unlikely]] return jump_to_itself(m, pc);
  m.cpu.ICount -= cycles::JMP_NEAR;
  return jump_relative(m, pc, d);
}
const uint8_t* i_jmp_d16(Machine& m, const uint8_t* pc) {
  const uint16_t d = fetch_word(pc);
  m.cpu.ICount -= cycles::JMP_NEAR;
  return jump_relative(m, pc, d);
}
const uint8_t* i_jmp_far(Machine& m, const uint8_t* pc) {
  const uint16_t ip = fetch_word(pc);
  const uint16_t cs = fetch_word(pc);
  m.cpu.ICount -= cycles::JMP_FAR;
  return far_jump(m, cs, ip);
}

const uint8_t* i_call_d16(Machine& m, const uint8_t* pc) {
  const uint16_t d = fetch_word(pc);
  const uint16_t ip = ip_of(m, pc);
  const auto target = static_cast<uint16_t>(ip + d);
  const auto sp = static_cast<uint16_t>(m.cpu.I.regs[SP] - 2);
  m.cpu.I.regs[SP] = sp;
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (!slot.inRam) [[unlikely]] return call_near_elsewhere(m, ip, target);
  m.cpu.ICount -= cycles::CALL_NEAR;
  const uint8_t* const next = jump_to(m, target);
  store_stack_word(m, slot, ip);
  return next;
}
const uint8_t* i_call_far(Machine& m, const uint8_t* pc) {
  const uint16_t ip = fetch_word(pc);
  const uint16_t cs = fetch_word(pc);
  push(m, m.cpu.I.sregs[CS]);
  push(m, ip_of(m, pc));
  m.cpu.ICount -= cycles::CALL_FAR;
  return far_jump(m, cs, ip);
}

const uint8_t* i_ret(Machine& m, const uint8_t*) {
  const uint16_t sp = m.cpu.I.regs[SP];
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (!slot.inRam) [[unlikely]] return ret_elsewhere(m);
  const uint16_t ip = load_stack_word(m, slot);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(sp + 2);
  m.cpu.ICount -= cycles::RET;
  return jump_to(m, ip);
}
const uint8_t* i_ret_d16(Machine& m, const uint8_t* pc) {
  const uint16_t n = fetch_word(pc);
  const uint16_t ip = pop(m);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] + n);
  m.cpu.ICount -= cycles::RET;
  return jump_to(m, ip);
}
const uint8_t* i_retf(Machine& m, const uint8_t*) {
  const uint16_t ip = pop(m);
  const uint16_t cs = pop(m);
  m.cpu.ICount -= cycles::RETF;
  return far_jump(m, cs, ip);
}
const uint8_t* i_retf_d16(Machine& m, const uint8_t* pc) {
  const uint16_t n = fetch_word(pc);
  const uint16_t ip = pop(m);
  const uint16_t cs = pop(m);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] + n);
  m.cpu.ICount -= cycles::RETF_IMM;
  return far_jump(m, cs, ip);
}
// IRET pops IP, CS and the flags; a frame whose three words lie whole in
// RAM, without SP wrapping inside it, is read with one test.
const uint8_t* i_iret(Machine& m, const uint8_t*) {
  const uint16_t sp = m.cpu.I.regs[SP];
  const StackSlot slot = stack_word_in_ram(m, sp);
  uint16_t ip, cs, flags;
  if (sp <= 0xFFFA && slot.address + 4 < 0xFFFF) [[likely]] {
    ip = load_stack_word(m, slot);
    cs = load_stack_word(m, {true, slot.address + 2});
    flags = load_stack_word(m, {true, slot.address + 4});
    m.cpu.I.regs[SP] = static_cast<uint16_t>(sp + 6);
  } else {
    ip = pop(m);
    cs = pop(m);
    flags = pop(m);
  }
  const uint8_t ifBefore = m.cpu.I.IF;
  unpack_flags(m, flags);
  m.cpu.ICount -= cycles::IRET;
  if (m.cpu.I.TF) nec_leave_fast_loop(m);
  return after_interrupt_flag_load(m, far_jump(m, cs, ip), ifBefore);
}

const uint8_t* i_loopne(Machine& m, const uint8_t* pc) {
  const int8_t d = fetch_short_displacement(pc);
  --m.cpu.I.regs[CX];
  if (m.cpu.I.regs[CX] != 0 && !flag_zf(m)) {
    m.cpu.ICount -= cycles::LOOPCC_TAKEN;
    return jump_relative(m, pc, d);
  }
  m.cpu.ICount -= cycles::LOOPCC_NOT_TAKEN;
  return pc;
}
const uint8_t* i_loope(Machine& m, const uint8_t* pc) {
  const int8_t d = fetch_short_displacement(pc);
  --m.cpu.I.regs[CX];
  if (m.cpu.I.regs[CX] != 0 && flag_zf(m)) {
    m.cpu.ICount -= cycles::LOOPCC_TAKEN;
    return jump_relative(m, pc, d);
  }
  m.cpu.ICount -= cycles::LOOPCC_NOT_TAKEN;
  return pc;
}
const uint8_t* i_loop(Machine& m, const uint8_t* pc) {
  const int8_t d = fetch_short_displacement(pc);
  --m.cpu.I.regs[CX];
  if (m.cpu.I.regs[CX] != 0) {
    m.cpu.ICount -= cycles::LOOP_TAKEN;
    return jump_relative(m, pc, d);
  }
  m.cpu.ICount -= cycles::LOOP_NOT_TAKEN;
  return pc;
}
const uint8_t* i_jcxz(Machine& m, const uint8_t* pc) {
  const int8_t d = fetch_short_displacement(pc);
  if (m.cpu.I.regs[CX] == 0) {
    m.cpu.ICount -= cycles::JCXZ_TAKEN;
    return jump_relative(m, pc, d);
  }
  m.cpu.ICount -= cycles::JCXZ_NOT_TAKEN;
  return pc;
}

// The pushed IP is that of the next instruction.
const uint8_t* i_int(Machine& m, const uint8_t* pc) {
  const uint8_t n = fetch(pc);
  m.cpu.ICount -= cycles::INT_IMM;
  return raise_interrupt(m, pc, n);
}
const uint8_t* i_int3(Machine& m, const uint8_t* pc) {
  m.cpu.ICount -= cycles::INT3;
  return raise_interrupt(m, pc, BREAKPOINT_VECTOR);
}
const uint8_t* i_into(Machine& m, const uint8_t* pc) {
  if (flag_of(m)) {
    m.cpu.ICount -= cycles::INTO_TAKEN;
    return raise_interrupt(m, pc, INTO_VECTOR);
  }
  m.cpu.ICount -= cycles::INTO_NOT_TAKEN;
  return pc;
}

// Group 5 (and group 4 fields 2-6, which the V30MZ runs as these on a word
// operand). The far CALL and JMP read their pointer in memory, in the
// register form at the address the r/m field forms (register_form_ea).
// Field 7 does nothing: two bytes (and any displacement), one cycle.
const uint8_t* group5(Machine& m, uint8_t modrm, const uint8_t* pc) {
  const bool reg = modrm >= 0xC0;
  switch ((modrm >> 3) & 7) {
    case 0:
    case 1: {
      const uint16_t v = read_rm_word(m, modrm, pc);
      const uint32_t r = (modrm & 0x08) ? flags_dec<16>(m, v) : flags_inc<16>(m, v);
      write_rm_word_again(m, modrm, static_cast<uint16_t>(r));
      m.cpu.ICount -= reg ? cycles::ALU_REG : cycles::INC_DEC_MEM;
      return pc;
    }
    case 2: {
      const uint16_t target = read_rm_word(m, modrm, pc);
      push(m, ip_of(m, pc));
      m.cpu.ICount -= reg ? cycles::CALL_NEAR_REG : cycles::CALL_NEAR_MEM;
      return jump_to(m, target);
    }
    case 3: {
      // CS and IP are pushed before the pointer is read, so a pointer in
      // the slots just written yields the return address itself.
      decode_address(m, modrm, pc);
      push(m, m.cpu.I.sregs[CS]);
      push(m, ip_of(m, pc));
      const uint16_t ip = read_ea_word_again(m);
      const uint16_t cs = read_ea_word_plus(m, 2);
      m.cpu.ICount -= cycles::CALL_FAR_MEM;
      return far_jump(m, cs, ip);
    }
    case 4: {
      const uint16_t target = read_rm_word(m, modrm, pc);
      m.cpu.ICount -= reg ? cycles::JMP_NEAR_REG : cycles::JMP_NEAR_MEM;
      return jump_to(m, target);
    }
    case 5: {
      decode_address(m, modrm, pc);
      m.cpu.ICount -= cycles::JMP_FAR_MEM;
      const uint16_t ip = read_ea_word_again(m);
      return far_jump(m, read_ea_word_plus(m, 2), ip);
    }
    case 6: {
      // PUSH SP this way stores what PUSH SP (0x54) stores: SP after its
      // decrement. A memory operand is read before SP moves.
      const uint16_t v =
          modrm == 0xF4 ? static_cast<uint16_t>(m.cpu.I.regs[SP] - 2) : read_rm_word(m, modrm, pc);
      push(m, v);
      m.cpu.ICount -= reg ? cycles::PUSH : cycles::PUSH_MEM;
      return pc;
    }
    default:
      if (!reg) decode_ea(m, modrm, pc);
      m.cpu.ICount -= cycles::UNDEFINED;
      return pc;
  }
}

namespace {

// INC and DEC of a memory word, fixed to one address form: the address
// formed inline, the store made as the tail call.
template <bool decrement, uint8_t form>
const uint8_t* inc_dec_word_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return group5(m, modrm, pc);
  const uint32_t a = operand_address<form>(m, pc);
  const uint16_t v = read_operand_word(m, a);
  const uint32_t r = decrement ? flags_dec<16>(m, v) : flags_inc<16>(m, v);
  m.cpu.ICount -= cycles::INC_DEC_MEM;
  return write_operand_word_then(m, a, static_cast<uint16_t>(r), pc);
}
// PUSH of a memory word, fixed to one address form: the operand is read
// before SP moves.
template <uint8_t form>
const uint8_t* push_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return group5(m, modrm, pc);
  push(m, read_operand_word(m, operand_address<form>(m, pc)));
  m.cpu.ICount -= cycles::PUSH_MEM;
  return pc;
}
// The near CALL and JMP through a word in memory, fixed to one address
// form; CALL pushes the address after the instruction.
template <bool call, uint8_t form>
const uint8_t* near_transfer_memory_at(Machine& m, uint8_t modrm, const uint8_t* pc) {
  if (!charge_address_quickly<form>(m)) [[unlikely]] return group5(m, modrm, pc);
  const uint16_t target = read_operand_word(m, operand_address<form>(m, pc));
  if constexpr (call) {
    push(m, ip_of(m, pc));
    m.cpu.ICount -= cycles::CALL_NEAR_MEM;
  } else {
    m.cpu.ICount -= cycles::JMP_NEAR_MEM;
  }
  return jump_to(m, target);
}
// INC, DEC, the near CALL and JMP and PUSH of memory have a handler per
// address form; every other form of the group is the general one.
struct Group5Forms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    constexpr int field = (modrm >> 3) & 7;
    if constexpr (modrm < 0xC0 && field < 2) {
      return inc_dec_word_memory_at<field == 1, address_form(modrm)>;
    } else if constexpr (modrm < 0xC0 && (field == 2 || field == 4)) {
      return near_transfer_memory_at<field == 2, address_form(modrm)>;
    } else if constexpr (modrm < 0xC0 && field == 6) {
      return push_memory_at<address_form(modrm)>;
    } else {
      return group5;
    }
  }
};
constexpr std::array<GroupForm, 256> GROUP5 = forms_by_modrm<Group5Forms>();

}  // namespace

const uint8_t* i_ffpre(Machine& m, const uint8_t* pc) {
  return dispatch_on_modrm(m, pc, GROUP5);
}

// HLT stops the processor until the interrupt controller asserts its line
// (nec_execute idles the slices meanwhile, and the queue fills). With a
// request already pending it ends at once: with IF set the interrupt is
// taken, returning after the HLT; with IF clear execution simply goes on.
const uint8_t* i_hlt(Machine& m, const uint8_t* pc) {
  if (ws_irq_lineAsserted(m)) {
    m.cpu.ICount -= cycles::HLT_WITH_REQUEST;
    return call_out(m, pc, [&] { ws_int_check(m); });
  }
  m.cpu.I.halted = 1;
  m.cpu.ICount = 0;
  queue_full_at(m, ip_of(m, pc));
  return pc;
}

namespace {

// In a straight run a transfer of control has only its cycles and its
// stack to see to: the queue's refill point and the noted instruction
// starts after it are put right by the run's end, or by the check point
// that leaves the run, and where it goes is the run's next step.
template <uint8_t condition, bool taken>
const uint8_t* run_jump_if_step(Machine& m, const NecRunStep* step) {
  if (condition_holds<condition>(m) != taken) [[unlikely]] return run_check_through_table(m, step);
  m.cpu.ICount -= taken ? cycles::JCC_TAKEN : cycles::JCC_NOT_TAKEN;
  return run_next_step(m, step);
}
const uint8_t* run_jump_step(Machine& m, const NecRunStep* step) {
  m.cpu.ICount -= cycles::JMP_NEAR;
  return run_next_step(m, step);
}
// A call whose return address does not lie whole in RAM, SP already moved.
[[gnu::noinline]] const uint8_t* run_call_elsewhere(Machine& m, const NecRunStep* step,
                                                    uint16_t ip) {
  stack_write_elsewhere(m, stack_base(m), m.cpu.I.regs[SP], ip);
  m.cpu.ICount -= cycles::CALL_NEAR;
  return run_next_step(m, step);
}
const uint8_t* run_call_step(Machine& m, const NecRunStep* step) {
  const uint16_t ip = ip_of(m, step->start + 3);
  const auto sp = static_cast<uint16_t>(m.cpu.I.regs[SP] - 2);
  m.cpu.I.regs[SP] = sp;
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (!slot.inRam) [[unlikely]] return run_call_elsewhere(m, step, ip);
  m.cpu.ICount -= cycles::CALL_NEAR;
  store_stack_word(m, slot, ip);
  return run_next_step(m, step);
}
// A return to where the run went when it was learnt; any other (or one
// from a stack elsewhere than RAM) runs as one instruction would.
const uint8_t* run_return_step(Machine& m, const NecRunStep* step) {
  const uint16_t sp = m.cpu.I.regs[SP];
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (slot.inRam && code_at(m, load_stack_word(m, slot)) == step[1].start) [[likely]] {
    m.cpu.I.regs[SP] = static_cast<uint16_t>(sp + 2);
    m.cpu.ICount -= cycles::RET;
    return run_next_step(m, step);
  }
  return run_check_through_table(m, step);
}

template <size_t... condition>
constexpr std::array<std::array<NecRunStepFunction*, 2>, 16> jump_if_steps(
    std::index_sequence<condition...>) {
  return {{{run_jump_if_step<condition, false>, run_jump_if_step<condition, true>}...}};
}
constexpr std::array<std::array<NecRunStepFunction*, 2>, 16> JUMP_IF_RUN_STEPS =
    jump_if_steps(std::make_index_sequence<16>());

}  // namespace

NecRunStepFunction* conditional_jump_run_step(uint8_t op, bool taken) {
  return JUMP_IF_RUN_STEPS[op & 0xF][taken ? 1 : 0];
}

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* control_run_step(uint8_t op, uint8_t, bool notesPrevious) {
  switch (op) {
    case 0xC2: return run_check_step<i_ret_d16>;  // RET imm16
    case 0xC3: return run_return_step;  // RET
    case 0xE0: return run_check_step<i_loopne>;  // LOOPNE rel8
    case 0xE1: return run_check_step<i_loope>;  // LOOPE rel8
    case 0xE2: return run_check_step<i_loop>;  // LOOP rel8
    case 0xE3: return run_check_step<i_jcxz>;  // JCXZ rel8
    case 0xE8: return run_call_step;  // CALL rel16
    case 0xE9: return run_jump_step;  // JMP rel16
    case 0xEB: return run_jump_step;  // JMP rel8 (idle-loop shortcut)
    // Group 5 by its handler: steps of its own forms here would change how
    // GCC compiles the rest of this file (IRET saved three registers more).
    case 0xFF: return run_handler_step<i_ffpre>(notesPrevious);  // group 5: INC, DEC, CALL, CALL far, JMP, JMP far, PUSH r/m16, no-op (/7)
    default: return nullptr;
  }
}
