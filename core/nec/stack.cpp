// Stack instructions: PUSH and POP of registers, segment registers,
// immediates and memory, PUSHA/POPA, PUSHF/POPF, ENTER and LEAVE.
#include "core/nec/handlers.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/modrm.h"
#include "core/ws/scanline.h"

namespace {

template <WordReg r>
inline const uint8_t* push_reg(const uint8_t* pc) {
  push(I.regs[r]);
  nec_ICount -= cycles::PUSH;
  return pc;
}
template <WordReg r>
inline const uint8_t* pop_reg(const uint8_t* pc) {
  // The popped word is stored after SP has moved, so POP SP loads SP with it.
  const uint16_t v = pop();
  I.regs[r] = v;
  nec_ICount -= cycles::POP;
  return pc;
}

}  // namespace

const uint8_t* i_push_ax(const uint8_t* pc) { return push_reg<AX>(pc); }
const uint8_t* i_push_cx(const uint8_t* pc) { return push_reg<CX>(pc); }
const uint8_t* i_push_dx(const uint8_t* pc) { return push_reg<DX>(pc); }
const uint8_t* i_push_bx(const uint8_t* pc) { return push_reg<BX>(pc); }
// PUSH SP stores the value SP has after its decrement.
const uint8_t* i_push_sp(const uint8_t* pc) {
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - 2);
  stack_write(I.regs[SP], I.regs[SP]);
  nec_ICount -= cycles::PUSH;
  return pc;
}
const uint8_t* i_push_bp(const uint8_t* pc) { return push_reg<BP>(pc); }
const uint8_t* i_push_si(const uint8_t* pc) { return push_reg<SI>(pc); }
const uint8_t* i_push_di(const uint8_t* pc) { return push_reg<DI>(pc); }

const uint8_t* i_pop_ax(const uint8_t* pc) { return pop_reg<AX>(pc); }
const uint8_t* i_pop_cx(const uint8_t* pc) { return pop_reg<CX>(pc); }
const uint8_t* i_pop_dx(const uint8_t* pc) { return pop_reg<DX>(pc); }
const uint8_t* i_pop_bx(const uint8_t* pc) { return pop_reg<BX>(pc); }
const uint8_t* i_pop_sp(const uint8_t* pc) { return pop_reg<SP>(pc); }
const uint8_t* i_pop_bp(const uint8_t* pc) { return pop_reg<BP>(pc); }
const uint8_t* i_pop_si(const uint8_t* pc) { return pop_reg<SI>(pc); }
const uint8_t* i_pop_di(const uint8_t* pc) { return pop_reg<DI>(pc); }

const uint8_t* i_push_es(const uint8_t* pc) {
  push(I.sregs[ES]);
  nec_ICount -= cycles::PUSH_SREG;
  return pc;
}
const uint8_t* i_pop_es(const uint8_t* pc) {
  I.sregs[ES] = pop();
  nec_ICount -= cycles::POP_SREG;
  return pc;
}
const uint8_t* i_push_cs(const uint8_t* pc) {
  push(I.sregs[CS]);
  nec_ICount -= cycles::PUSH_SREG;
  return pc;
}
const uint8_t* i_push_ss(const uint8_t* pc) {
  push(I.sregs[SS]);
  nec_ICount -= cycles::PUSH_SREG;
  return pc;
}
const uint8_t* i_pop_ss(const uint8_t* pc) {
  I.sregs[SS] = pop();
  no_interrupt = 1;
  nec_ICount -= cycles::POP_SREG;
  open_interrupt_shadow();
  return pc;
}
const uint8_t* i_push_ds(const uint8_t* pc) {
  push(I.sregs[DS]);
  nec_ICount -= cycles::PUSH_SREG;
  return pc;
}
const uint8_t* i_pop_ds(const uint8_t* pc) {
  I.sregs[DS] = pop();
  nec_ICount -= cycles::POP_SREG;
  return pc;
}

const uint8_t* i_pusha(const uint8_t* pc) {
  const uint16_t sp = I.regs[SP];
  push(I.regs[AX]);
  push(I.regs[CX]);
  push(I.regs[DX]);
  push(I.regs[BX]);
  push(sp);
  push(I.regs[BP]);
  push(I.regs[SI]);
  push(I.regs[DI]);
  nec_ICount -= cycles::PUSHA;
  return pc;
}

// The SP word of the frame is skipped.
const uint8_t* i_popa(const uint8_t* pc) {
  I.regs[DI] = pop();
  I.regs[SI] = pop();
  I.regs[BP] = pop();
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + 2);
  I.regs[BX] = pop();
  I.regs[DX] = pop();
  I.regs[CX] = pop();
  I.regs[AX] = pop();
  nec_ICount -= cycles::POPA;
  return pc;
}

const uint8_t* i_push_d16(const uint8_t* pc) {
  push(fetch_word(pc));
  nec_ICount -= cycles::PUSH;
  return pc;
}
const uint8_t* i_push_d8(const uint8_t* pc) {
  push(static_cast<uint16_t>(static_cast<int8_t>(fetch(pc))));
  nec_ICount -= cycles::PUSH;
  return pc;
}

// The word is popped before the operand is decoded, so an SP-based address
// sees the new SP.
const uint8_t* i_popw(const uint8_t* pc) {
  const uint8_t m = fetch(pc);
  const uint16_t v = pop();
  if (m >= 0xC0) {
    rm_reg_word(m) = v;
    nec_ICount -= cycles::POP;
  } else {
    write_word(decode_ea_address(m, pc), v);
    nec_ICount -= cycles::POP_MEM;
  }
  return pc;
}

const uint8_t* i_pushf(const uint8_t* pc) {
  push(pack_flags());
  nec_ICount -= cycles::PUSHF;
  return pc;
}
const uint8_t* i_popf(const uint8_t* pc) {
  const uint8_t ifBefore = I.IF;
  unpack_flags(pop());
  nec_ICount -= cycles::POPF;
  if (I.TF) nec_leave_fast_loop();
  return after_interrupt_flag_load(pc, ifBefore);
}

// ENTER size, level: push BP; with a level, level - 1 outer frame pointers
// are copied from below BP (BP stepping down by 2, each word read through
// SS:BP) and the new frame pointer pushed; BP = the frame, SP -= size. All
// 255 levels are honoured, not the level modulo 32.
const uint8_t* i_enter(const uint8_t* pc) {
  const uint16_t size = fetch_word(pc);
  const uint8_t level = fetch(pc);
  nec_ICount -= cycles::ENTER;
  push(I.regs[BP]);
  const uint16_t frame = I.regs[SP];
  if (level > 0) {
    for (int i = 1; i < level; ++i) {
      I.regs[BP] = static_cast<uint16_t>(I.regs[BP] - 2);
      push(read_word_at(seg_base(SS), I.regs[BP]));
      nec_ICount -= cycles::ENTER_PER_LEVEL;
    }
    push(frame);
  }
  I.regs[BP] = frame;
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - size);
  return pc;
}

const uint8_t* i_leave(const uint8_t* pc) {
  const uint16_t oldBp = I.regs[BP];
  I.regs[SP] = static_cast<uint16_t>(oldBp + 2);
  I.regs[BP] = stack_read(oldBp);
  nec_ICount -= cycles::LEAVE;
  return pc;
}
