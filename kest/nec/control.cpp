// Transfers of control: conditional and unconditional jumps, calls and
// returns, loops, software interrupts, IRET, group 5 and HLT. New IP values
// wrap at 16 bits.
#include "kest/nec/alu.h"
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"
#include "kest/ws/scanline.h"

namespace {

inline void jump_relative(int32_t displacement) {
  I.ip = static_cast<uint16_t>(I.ip + displacement);
}

// A taken conditional jump pays the pipeline refill.
inline void jump_if(bool condition) {
  const int8_t d = static_cast<int8_t>(fetch());
  if (condition) {
    jump_relative(d);
    nec_ICount -= 3 + clk_Stall;
  } else {
    nec_ICount -= 1;
  }
}

constexpr int INTO_VECTOR = 4;
constexpr int BREAKPOINT_VECTOR = 3;

}  // namespace

void i_jo() { jump_if(flag_of()); }
void i_jno() { jump_if(!flag_of()); }
void i_jc() { jump_if(I.carry_value != 0); }
void i_jnc() { jump_if(I.carry_value == 0); }
void i_jz() { jump_if(flag_zf()); }
void i_jnz() { jump_if(!flag_zf()); }
void i_jce() { jump_if(I.carry_value != 0 || flag_zf()); }
void i_jnce() { jump_if(I.carry_value == 0 && !flag_zf()); }
void i_js() { jump_if(flag_sf()); }
void i_jns() { jump_if(!flag_sf()); }
void i_jp() { jump_if(flag_pf()); }
void i_jnp() { jump_if(!flag_pf()); }
// JL and JNL take ZF into account, and so are exact complements, as JLE and
// JNLE are.
void i_jl() { jump_if(flag_sf() != flag_of() && !flag_zf()); }
void i_jnl() { jump_if(flag_zf() || flag_sf() == flag_of()); }
void i_jle() { jump_if(flag_zf() || flag_sf() != flag_of()); }
void i_jnle() { jump_if(!flag_zf() && flag_sf() == flag_of()); }

// A jump to itself is an idle loop waiting for an interrupt: the slice's
// remaining cycles are cut down to what the loop would leave over.
void i_jmp_d8() {
  const int8_t d = static_cast<int8_t>(fetch());
  nec_ICount -= 4;
  jump_relative(d);
  if (d == -2 && no_interrupt == 0 && nec_ICount > 0) nec_ICount %= 12;
}
void i_jmp_d16() {
  const uint16_t d = fetch_word();
  jump_relative(d);
  nec_ICount -= 4;
}
void i_jmp_far() {
  const uint16_t ip = fetch_word();
  const uint16_t cs = fetch_word();
  I.ip = ip;
  set_cs(cs);
  nec_ICount -= 7;
}

void i_call_d16() {
  const uint16_t d = fetch_word();
  push(I.ip);
  jump_relative(d);
  nec_ICount -= 5;
}
void i_call_far() {
  const uint16_t ip = fetch_word();
  const uint16_t cs = fetch_word();
  push(I.sregs[CS]);
  push(I.ip);
  I.ip = ip;
  set_cs(cs);
  nec_ICount -= 10 + clk_Stall;
}

void i_ret() {
  I.ip = pop();
  nec_ICount -= 6 + clk_Stall;
}
void i_ret_d16() {
  const uint16_t n = fetch_word();
  I.ip = pop();
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + n);
  nec_ICount -= 6 + clk_Stall;
}
void i_retf() {
  I.ip = pop();
  set_cs(pop());
  nec_ICount -= 8 + clk_Stall;
}
void i_retf_d16() {
  const uint16_t n = fetch_word();
  I.ip = pop();
  set_cs(pop());
  I.regs[SP] = static_cast<uint16_t>(I.regs[SP] + n);
  nec_ICount -= 9 + clk_Stall;
}
void i_iret() {
  I.ip = pop();
  set_cs(pop());
  unpack_flags(pop());
  nec_ICount -= 13 + clk_Stall;
  ws_int_check();
}

void i_loopne() {
  const int8_t d = static_cast<int8_t>(fetch());
  --I.regs[CX];
  if (I.regs[CX] != 0 && !flag_zf()) {
    jump_relative(d);
    nec_ICount -= 6 + clk_Stall;
  } else {
    nec_ICount -= 3;
  }
}
void i_loope() {
  const int8_t d = static_cast<int8_t>(fetch());
  --I.regs[CX];
  if (I.regs[CX] != 0 && flag_zf()) {
    jump_relative(d);
    nec_ICount -= 6 + clk_Stall;
  } else {
    nec_ICount -= 3;
  }
}
void i_loop() {
  const int8_t d = static_cast<int8_t>(fetch());
  --I.regs[CX];
  if (I.regs[CX] != 0) {
    jump_relative(d);
    nec_ICount -= 5;
  } else {
    nec_ICount -= 2;
  }
}
void i_jcxz() {
  const int8_t d = static_cast<int8_t>(fetch());
  if (I.regs[CX] == 0) {
    jump_relative(d);
    nec_ICount -= 4;
  } else {
    nec_ICount -= 1;
  }
}

// The pushed IP is that of the next instruction.
void i_int() {
  const uint8_t n = fetch();
  nec_ICount -= 10;
  nec_interrupt(n);
}
void i_int3() {
  nec_ICount -= 9;
  nec_interrupt(BREAKPOINT_VECTOR);
}
void i_into() {
  if (flag_of()) {
    nec_ICount -= 13;
    nec_interrupt(INTO_VECTOR);
  } else {
    nec_ICount -= 6;
  }
}

// Group 5. A far CALL or JMP needs a four-byte pointer in memory; with a
// register operand there is none, so those forms transfer nothing and cost
// 1 cycle. Field 7 has no operation and costs what an undefined opcode costs.
void i_ffpre() {
  const uint8_t m = fetch();
  const bool reg = m >= 0xC0;
  switch ((m >> 3) & 7) {
    case 0:
    case 1: {
      const uint16_t v = read_rm_word(m);
      const uint32_t r = (m & 0x08) ? flags_dec<16>(v) : flags_inc<16>(v);
      write_rm_word_again(m, static_cast<uint16_t>(r));
      nec_ICount -= reg ? 1 : 3;
      break;
    }
    case 2: {
      const uint16_t target = read_rm_word(m);
      push(I.ip);
      I.ip = target;
      nec_ICount -= reg ? 5 : 6;
      break;
    }
    case 3:
      if (reg) {
        nec_ICount -= 1;
        break;
      }
      GetEA[m]();
      push(I.sregs[CS]);
      set_cs(read_word(EA + 2));
      push(I.ip);
      I.ip = read_word(EA);
      nec_ICount -= 12;
      break;
    case 4:
      I.ip = read_rm_word(m);
      nec_ICount -= reg ? 4 : 5;
      break;
    case 5:
      if (reg) {
        nec_ICount -= 1;
        break;
      }
      GetEA[m]();
      I.ip = read_word(EA);
      set_cs(read_word(EA + 2));
      nec_ICount -= 10;
      break;
    case 6: {
      // The operand is read before SP moves, so PUSH SP this way pushes the old SP.
      const uint16_t v = read_rm_word(m);
      push(v);
      nec_ICount -= reg ? 1 : 2;
      break;
    }
    default:
      if (!reg) GetEA[m]();
      nec_ICount -= UNDEFINED_FORM_CYCLES;
      break;
  }
}

// HLT ends the slice; the next one continues after it.
void i_hlt() { nec_ICount = 0; }
