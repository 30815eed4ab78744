// Stack instructions: PUSH and POP of registers, segment registers,
// immediates and memory, PUSHA/POPA, PUSHF/POPF, ENTER and LEAVE.
#include "core/nec/handlers.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/modrm.h"
#include "core/ws/scanline.h"
#include "core/nec/run_step.h"

namespace {

// The rest of a push whose word does not lie whole in RAM (see
// stack_word_in_ram), reached by a tail call, SP already moved. SP is read
// again here rather than passed: the common path then needs no copy of it.
[[gnu::noinline]] const uint8_t* push_elsewhere(Machine& m, const uint8_t* pc, uint16_t v,
                                                int32_t cost) {
  stack_write_elsewhere(m, stack_base(m), m.cpu.I.regs[SP], v);
  m.cpu.ICount -= cost;
  return pc;
}
// SP moves down and the word is stored; where it does not lie whole in RAM
// the store (through the machine's write path) comes before the cycles are
// charged, in the order push() keeps.
inline const uint8_t* push_and_charge(Machine& m, const uint8_t* pc, uint16_t v, int32_t cost) {
  const auto sp = static_cast<uint16_t>(m.cpu.I.regs[SP] - 2);
  m.cpu.I.regs[SP] = sp;
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (!slot.inRam) [[unlikely]] return push_elsewhere(m, pc, v, cost);
  store_stack_word(m, slot, v);
  m.cpu.ICount -= cost;
  return pc;
}

template <WordReg r>
inline const uint8_t* push_reg(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, m.cpu.I.regs[r], cycles::PUSH);
}
// The popped word is stored after SP has moved, so POP SP loads SP with it.
// A word that does not lie whole in RAM is popped out of line, reached by a
// tail call.
template <WordReg r>
[[gnu::noinline]] const uint8_t* pop_elsewhere(Machine& m, const uint8_t* pc) {
  const uint16_t v = pop(m);
  m.cpu.I.regs[r] = v;
  m.cpu.ICount -= cycles::POP;
  return pc;
}
template <WordReg r>
inline const uint8_t* pop_reg(Machine& m, const uint8_t* pc) {
  const uint16_t sp = m.cpu.I.regs[SP];
  const StackSlot slot = stack_word_in_ram(m, sp);
  if (!slot.inRam) [[unlikely]] return pop_elsewhere<r>(m, pc);
  const uint16_t v = load_stack_word(m, slot);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(sp + 2);
  m.cpu.I.regs[r] = v;
  m.cpu.ICount -= cycles::POP;
  return pc;
}

// Whether the next push's word, and the next pop's, lie whole in RAM: the
// guards of their steps in a run (run_step.h).
inline bool push_lies_in_ram(Machine& m, const uint8_t*) {
  return stack_word_in_ram(m, static_cast<uint16_t>(m.cpu.I.regs[SP] - 2)).inRam;
}
inline bool pop_lies_in_ram(Machine& m, const uint8_t*) {
  return stack_word_in_ram(m, m.cpu.I.regs[SP]).inRam;
}

}  // namespace

const uint8_t* i_push_ax(Machine& m, const uint8_t* pc) { return push_reg<AX>(m, pc); }
const uint8_t* i_push_cx(Machine& m, const uint8_t* pc) { return push_reg<CX>(m, pc); }
const uint8_t* i_push_dx(Machine& m, const uint8_t* pc) { return push_reg<DX>(m, pc); }
const uint8_t* i_push_bx(Machine& m, const uint8_t* pc) { return push_reg<BX>(m, pc); }
// PUSH SP stores the value SP has after its decrement.
const uint8_t* i_push_sp(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, static_cast<uint16_t>(m.cpu.I.regs[SP] - 2), cycles::PUSH);
}
const uint8_t* i_push_bp(Machine& m, const uint8_t* pc) { return push_reg<BP>(m, pc); }
const uint8_t* i_push_si(Machine& m, const uint8_t* pc) { return push_reg<SI>(m, pc); }
const uint8_t* i_push_di(Machine& m, const uint8_t* pc) { return push_reg<DI>(m, pc); }

const uint8_t* i_pop_ax(Machine& m, const uint8_t* pc) { return pop_reg<AX>(m, pc); }
const uint8_t* i_pop_cx(Machine& m, const uint8_t* pc) { return pop_reg<CX>(m, pc); }
const uint8_t* i_pop_dx(Machine& m, const uint8_t* pc) { return pop_reg<DX>(m, pc); }
const uint8_t* i_pop_bx(Machine& m, const uint8_t* pc) { return pop_reg<BX>(m, pc); }
const uint8_t* i_pop_sp(Machine& m, const uint8_t* pc) { return pop_reg<SP>(m, pc); }
const uint8_t* i_pop_bp(Machine& m, const uint8_t* pc) { return pop_reg<BP>(m, pc); }
const uint8_t* i_pop_si(Machine& m, const uint8_t* pc) { return pop_reg<SI>(m, pc); }
const uint8_t* i_pop_di(Machine& m, const uint8_t* pc) { return pop_reg<DI>(m, pc); }

const uint8_t* i_push_es(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, m.cpu.I.sregs[ES], cycles::PUSH_SREG);
}
const uint8_t* i_pop_es(Machine& m, const uint8_t* pc) {
  set_data_segment(m, ES, pop(m));
  m.cpu.ICount -= cycles::POP_SREG;
  return pc;
}
const uint8_t* i_push_cs(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, m.cpu.I.sregs[CS], cycles::PUSH_SREG);
}
const uint8_t* i_push_ss(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, m.cpu.I.sregs[SS], cycles::PUSH_SREG);
}
const uint8_t* i_pop_ss(Machine& m, const uint8_t* pc) {
  set_data_segment(m, SS, pop(m));
  m.cpu.no_interrupt = 1;
  m.cpu.ICount -= cycles::POP_SREG;
  open_interrupt_shadow(m);
  return pc;
}
const uint8_t* i_push_ds(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, m.cpu.I.sregs[DS], cycles::PUSH_SREG);
}
const uint8_t* i_pop_ds(Machine& m, const uint8_t* pc) {
  set_data_segment(m, DS, pop(m));
  m.cpu.ICount -= cycles::POP_SREG;
  return pc;
}

const uint8_t* i_pusha(Machine& m, const uint8_t* pc) {
  const uint16_t sp = m.cpu.I.regs[SP];
  push(m, m.cpu.I.regs[AX]);
  push(m, m.cpu.I.regs[CX]);
  push(m, m.cpu.I.regs[DX]);
  push(m, m.cpu.I.regs[BX]);
  push(m, sp);
  push(m, m.cpu.I.regs[BP]);
  push(m, m.cpu.I.regs[SI]);
  push(m, m.cpu.I.regs[DI]);
  m.cpu.ICount -= cycles::PUSHA;
  return pc;
}

// The SP word of the frame is skipped.
const uint8_t* i_popa(Machine& m, const uint8_t* pc) {
  m.cpu.I.regs[DI] = pop(m);
  m.cpu.I.regs[SI] = pop(m);
  m.cpu.I.regs[BP] = pop(m);
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] + 2);
  m.cpu.I.regs[BX] = pop(m);
  m.cpu.I.regs[DX] = pop(m);
  m.cpu.I.regs[CX] = pop(m);
  m.cpu.I.regs[AX] = pop(m);
  m.cpu.ICount -= cycles::POPA;
  return pc;
}

const uint8_t* i_push_d16(Machine& m, const uint8_t* pc) {
  const uint16_t v = fetch_word(pc);
  return push_and_charge(m, pc, v, cycles::PUSH);
}
const uint8_t* i_push_d8(Machine& m, const uint8_t* pc) {
  const auto v = static_cast<uint16_t>(static_cast<int8_t>(fetch(pc)));
  return push_and_charge(m, pc, v, cycles::PUSH);
}

// The word is popped before the operand is decoded, so an SP-based address
// sees the new SP.
namespace {

// The memory forms, one per address form, the address formed inline. Like
// LEA, POP m16 pays less for a two-register address and waits on no
// address register.
// A word stored at offset 0xFFFF has its high byte at offset 0 of the same
// segment, as every other word store does.
template <uint8_t form>
const uint8_t* pop_memory_at(Machine& m, uint8_t, const uint8_t* pc) {
  const uint16_t v = pop(m);
  if constexpr (two_register_ea(form)) m.cpu.ICount -= cycles::TWO_REGISTER_EA_ADDRESS;
  const uint32_t a = operand_address<form>(m, pc);
  m.cpu.ICount -= cycles::POP_MEM;
  return write_operand_word_then(m, a, v, pc);
}
struct PopMemoryForms {
  template <size_t modrm>
  static constexpr ModrmForm form() {
    return pop_memory_at<address_form(modrm)>;
  }
};
constexpr std::array<GroupForm, 192> POP_MEMORY_FORMS = memory_forms_by_modrm<PopMemoryForms>();

}  // namespace

const uint8_t* i_popw(Machine& m, const uint8_t* pc) {
  const uint8_t modrm = fetch(pc);
  if (modrm < 0xC0) return POP_MEMORY_FORMS[modrm](m, pc);
  rm_reg_word(m, modrm) = pop(m);
  m.cpu.ICount -= cycles::POP;
  return pc;
}

const uint8_t* i_pushf(Machine& m, const uint8_t* pc) {
  return push_and_charge(m, pc, pack_flags(m), cycles::PUSHF);
}
const uint8_t* i_popf(Machine& m, const uint8_t* pc) {
  const uint8_t ifBefore = m.cpu.I.IF;
  unpack_flags(m, pop(m));
  m.cpu.ICount -= cycles::POPF;
  if (m.cpu.I.TF) nec_leave_fast_loop(m);
  return after_interrupt_flag_load(m, pc, ifBefore);
}

// ENTER size, level: push BP; with a level, level - 1 outer frame pointers
// are copied from below BP (BP stepping down by 2, each word read through
// SS:BP) and the new frame pointer pushed; BP = the frame, SP -= size. All
// 255 levels are honoured, not the level modulo 32.
const uint8_t* i_enter(Machine& m, const uint8_t* pc) {
  const uint16_t size = fetch_word(pc);
  const uint8_t level = fetch(pc);
  m.cpu.ICount -= cycles::ENTER;
  push(m, m.cpu.I.regs[BP]);
  const uint16_t frame = m.cpu.I.regs[SP];
  if (level > 0) {
    for (int i = 1; i < level; ++i) {
      m.cpu.I.regs[BP] = static_cast<uint16_t>(m.cpu.I.regs[BP] - 2);
      push(m, read_word_at(m, stack_base(m), m.cpu.I.regs[BP]));
      m.cpu.ICount -= cycles::ENTER_PER_LEVEL;
    }
    push(m, frame);
  }
  m.cpu.I.regs[BP] = frame;
  m.cpu.I.regs[SP] = static_cast<uint16_t>(m.cpu.I.regs[SP] - size);
  return pc;
}

const uint8_t* i_leave(Machine& m, const uint8_t* pc) {
  const uint16_t oldBp = m.cpu.I.regs[BP];
  m.cpu.I.regs[SP] = static_cast<uint16_t>(oldBp + 2);
  m.cpu.I.regs[BP] = stack_read(m, oldBp);
  m.cpu.ICount -= cycles::LEAVE;
  return pc;
}

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* stack_run_step(uint8_t op, uint8_t, bool) {
  switch (op) {
    case 0x50: return run_guarded_step<i_push_ax, push_lies_in_ram>;  // PUSH AX
    case 0x51: return run_guarded_step<i_push_cx, push_lies_in_ram>;  // PUSH CX
    case 0x52: return run_guarded_step<i_push_dx, push_lies_in_ram>;  // PUSH DX
    case 0x53: return run_guarded_step<i_push_bx, push_lies_in_ram>;  // PUSH BX
    case 0x54: return run_guarded_step<i_push_sp, push_lies_in_ram>;  // PUSH SP
    case 0x55: return run_guarded_step<i_push_bp, push_lies_in_ram>;  // PUSH BP
    case 0x56: return run_guarded_step<i_push_si, push_lies_in_ram>;  // PUSH SI
    case 0x57: return run_guarded_step<i_push_di, push_lies_in_ram>;  // PUSH DI
    case 0x58: return run_guarded_step<i_pop_ax, pop_lies_in_ram>;  // POP AX
    case 0x59: return run_guarded_step<i_pop_cx, pop_lies_in_ram>;  // POP CX
    case 0x5A: return run_guarded_step<i_pop_dx, pop_lies_in_ram>;  // POP DX
    case 0x5B: return run_guarded_step<i_pop_bx, pop_lies_in_ram>;  // POP BX
    case 0x5C: return run_guarded_step<i_pop_sp, pop_lies_in_ram>;  // POP SP
    case 0x5D: return run_guarded_step<i_pop_bp, pop_lies_in_ram>;  // POP BP
    case 0x5E: return run_guarded_step<i_pop_si, pop_lies_in_ram>;  // POP SI
    case 0x5F: return run_guarded_step<i_pop_di, pop_lies_in_ram>;  // POP DI
    default: return nullptr;
  }
}
