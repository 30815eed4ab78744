// Stack instructions: PUSH and POP of registers, segment registers,
// immediates and memory, PUSHA/POPA, PUSHF/POPF, ENTER and LEAVE.
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"
#include "kest/ws/scanline.h"

namespace {

template <WordReg r>
inline void push_reg() {
  push(I.regs[r]);
  nec_ICount -= 1;
}
template <WordReg r>
inline void pop_reg() {
  // The popped word is stored after SP has moved, so POP SP loads SP with it.
  const uint16_t v = pop();
  I.regs[r] = v;
  nec_ICount -= 1;
}

}  // namespace

void i_push_ax() { push_reg<AX>(); }
void i_push_cx() { push_reg<CX>(); }
void i_push_dx() { push_reg<DX>(); }
void i_push_bx() { push_reg<BX>(); }
// PUSH SP stores the value SP has after its decrement.
void i_push_sp() {
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - 2);
  stack_write(seg_base(SS) + I.regs[SP], I.regs[SP]);
  nec_ICount -= 1;
}
void i_push_bp() { push_reg<BP>(); }
void i_push_si() { push_reg<SI>(); }
void i_push_di() { push_reg<DI>(); }

void i_pop_ax() { pop_reg<AX>(); }
void i_pop_cx() { pop_reg<CX>(); }
void i_pop_dx() { pop_reg<DX>(); }
void i_pop_bx() { pop_reg<BX>(); }
void i_pop_sp() { pop_reg<SP>(); }
void i_pop_bp() { pop_reg<BP>(); }
void i_pop_si() { pop_reg<SI>(); }
void i_pop_di() { pop_reg<DI>(); }

// PUSH ES and POP ES pay the pipeline stall; the other segment registers do not.
void i_push_es() {
  push(I.sregs[ES]);
  nec_ICount -= 2 + clk_Stall;
}
void i_pop_es() {
  I.sregs[ES] = pop();
  nec_ICount -= 3 + clk_Stall;
}
void i_push_cs() {
  push(I.sregs[CS]);
  nec_ICount -= 2;
}
void i_push_ss() {
  push(I.sregs[SS]);
  nec_ICount -= 2;
}
void i_pop_ss() {
  I.sregs[SS] = pop();
  no_interrupt = 1;
  nec_ICount -= 3;
}
void i_push_ds() {
  push(I.sregs[DS]);
  nec_ICount -= 2;
}
void i_pop_ds() {
  I.sregs[DS] = pop();
  nec_ICount -= 3;
}

void i_pusha() {
  const uint16_t sp = I.regs[SP];
  push(I.regs[AX]);
  push(I.regs[CX]);
  push(I.regs[DX]);
  push(I.regs[BX]);
  push(sp);
  push(I.regs[BP]);
  push(I.regs[SI]);
  push(I.regs[DI]);
  nec_ICount -= 9;
}

// The SP word of the frame is skipped.
void i_popa() {
  I.regs[DI] = pop();
  I.regs[SI] = pop();
  I.regs[BP] = pop();
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + 2);
  I.regs[BX] = pop();
  I.regs[DX] = pop();
  I.regs[CX] = pop();
  I.regs[AX] = pop();
  nec_ICount -= 8;
}

void i_push_d16() {
  push(fetch_word());
  nec_ICount -= 1;
}
void i_push_d8() {
  push(static_cast<uint16_t>(static_cast<int8_t>(fetch())));
  nec_ICount -= 1;
}

// The word is popped before the operand is decoded, so an SP-based address
// sees the new SP.
void i_popw() {
  const uint8_t m = fetch();
  const uint16_t v = pop();
  write_rm_word(m, v);
  nec_ICount -= m >= 0xC0 ? 1 : 3;
}

void i_pushf() {
  push(pack_flags());
  nec_ICount -= 2;
}
void i_popf() {
  unpack_flags(pop());
  nec_ICount -= 3;
  ws_int_check();
}

void i_enter() {
  const uint16_t size = fetch_word();
  const uint8_t level = fetch();
  nec_ICount -= 19;
  push(I.regs[BP]);
  const uint16_t frame = I.regs[SP];
  I.regs[BP] = frame;
  I.regs[SP] = static_cast<uint16_t>(frame - size);
  if (level > 1) {
    // The outer frame pointers are copied from below the old frame; all 255
    // levels are honoured, not the level modulo 32.
    const uint32_t base = default_base(SS);
    for (int i = 1; i < level; ++i) {
      I.regs[SP] = static_cast<uint16_t>(I.regs[SP] - 2);
      const uint16_t offset = static_cast<uint16_t>(I.regs[BP] - 2 * i);
      stack_write(seg_base(SS) + I.regs[SP], read_word(base + offset));
      nec_ICount -= 4;
    }
  }
  if (level != 0) push(I.regs[BP]);
}

void i_leave() {
  const uint16_t oldBp = I.regs[BP];
  I.regs[SP] = static_cast<uint16_t>(oldBp + 2);
  I.regs[BP] = stack_read(seg_base(SS) + oldBp);
  nec_ICount -= 2;
}
