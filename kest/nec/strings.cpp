// String instructions (INS, OUTS, MOVS, CMPS, STOS, LODS, SCAS) and the
// four repeat prefixes REPNE, REP/REPE, REPNC and REPC. A repeated
// instruction runs all its iterations inside one step of the run loop, as a
// tight loop instantiated per opcode.
#include "kest/nec/alu.h"
#include "kest/nec/handlers.h"
#include "kest/nec/modrm.h"
#include "kest/nec/prefix.h"
#include "kest/ws/ports.h"

namespace {

enum class Str { Ins, Outs, Movs, Cmps, Stos, Lods, Scas };
enum class Rep { Ne, E, Nc, C };

// These two leave their result in the flags alone, so ZF can end a repeat early only for them.
constexpr bool is_compare(Str op) { return op == Str::Cmps || op == Str::Scas; }

// The cast wraps the index at 16 bits: 0xFFFF stepped by 1 becomes 0x0000, and 0x0000 stepped by
// -2 becomes 0xFFFE.
inline void advance(int r, int step) { I.regs[r] = static_cast<uint16_t>(I.regs[r] + step); }

// One iteration: source seg:SI (DS unless overridden), destination ES:DI.
template <Str op, unsigned W>
inline void string_once() {
  constexpr int size = W / 8;
  const int step = I.DF ? -size : size;
  // ES is used directly here, so a segment override moves the source only, not the destination.
  const uint32_t dst = seg_base(ES);
  if constexpr (op == Str::Ins) {
    // The second byte of INSW wraps within the segment; the port number
    // within the 256-port space.
    write_byte(dst + I.regs[DI], cpu_readport(breg(DL)));
    if constexpr (W == 16) {
      write_byte(dst + static_cast<uint16_t>(I.regs[DI] + 1),
                 cpu_readport(static_cast<uint8_t>(breg(DL) + 1)));
    }
    advance(DI, step);
  } else if constexpr (op == Str::Outs) {
    const uint32_t src = default_base(DS);
    cpu_writeport(I.regs[DX], read_byte(src + I.regs[SI]));
    if constexpr (W == 16) {
      // The second source offset is cut to 16 bits, so with SI at 0xFFFF the high byte comes from
      // offset 0 of the same segment.
      cpu_writeport(I.regs[DX] + 1u, read_byte(src + static_cast<uint16_t>(I.regs[SI] + 1)));
    }
    advance(SI, step);
  } else if constexpr (op == Str::Movs) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      write_byte(dst + I.regs[DI], read_byte(src + I.regs[SI]));
    } else {
      write_word(dst + I.regs[DI], read_word(src + I.regs[SI]));
    }
    advance(SI, step);
    advance(DI, step);
  } else if constexpr (op == Str::Cmps) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      // The source is the left operand and the destination the right; swapping them would change
      // the carry that REPC and REPNC test.
      flags_sub<8>(read_byte(src + I.regs[SI]), read_byte(dst + I.regs[DI]));
    } else {
      flags_sub<16>(read_word(src + I.regs[SI]), read_word(dst + I.regs[DI]));
    }
    advance(SI, step);
    advance(DI, step);
  } else if constexpr (op == Str::Stos) {
    if constexpr (W == 8) {
      write_byte(dst + I.regs[DI], breg(AL));
    } else {
      write_word(dst + I.regs[DI], I.regs[AX]);
    }
    advance(DI, step);
  } else if constexpr (op == Str::Lods) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      breg(AL) = read_byte(src + I.regs[SI]);
    } else {
      I.regs[AX] = read_word(src + I.regs[SI]);
    }
    advance(SI, step);
  } else {
    if constexpr (W == 8) {
      flags_sub<8>(breg(AL), read_byte(dst + I.regs[DI]));
    } else {
      flags_sub<16>(I.regs[AX], read_word(dst + I.regs[DI]));
    }
    advance(DI, step);
  }
}

struct RepCost {
  int32_t setup, perIteration;
};

// Each prefix has its own table.
template <Rep K, Str op>
constexpr RepCost rep_cost() {
  // With CX at 3, MOVSB costs 2 + 3 * 5 = 17 cycles under REPNE and 5 + 3 * 12 = 41 under REP.
  if constexpr (K == Rep::Ne) {
    switch (op) {
      case Str::Ins: return {2, 6};
      case Str::Outs: return {2, 7};
      case Str::Movs: return {2, 5};
      case Str::Cmps: return {5, 9};
      case Str::Stos: return {2, 3};
      case Str::Lods: return {2, 3};
      case Str::Scas: return {5, 9};
    }
  } else if constexpr (K == Rep::E) {
    switch (op) {
      case Str::Ins: return {5, 12};
      case Str::Outs: return {5, 13};
      case Str::Movs: return {5, 12};
      case Str::Cmps: return {5, 16};
      case Str::Stos: return {5, 9};
      case Str::Lods: return {5, 9};
      case Str::Scas: return {5, 13};
    }
  } else {
    switch (op) {
      case Str::Ins: return {2, 6};
      case Str::Outs: return {2, 7};
      case Str::Movs: return {2, 5};
      case Str::Cmps: return {2, 6};
      case Str::Stos: return {2, 3};
      case Str::Lods: return {2, 3};
      case Str::Scas: return {2, 4};
    }
  }
  return {0, 0};
}

// Tested after each iteration. REPNC and REPC test the carry for every
// string instruction, so with the carry against them they run exactly once.
template <Rep K, Str op>
inline bool keep_repeating() {
  if constexpr (K == Rep::Nc) return I.carry_value == 0;
  if constexpr (K == Rep::C) return I.carry_value != 0;
  if constexpr (!is_compare(op)) return true;
  if constexpr (K == Rep::Ne) return !flag_zf();
  return flag_zf();
}

// REPNE SCASB with CX at 10, DF clear and the match on the third byte runs three times, leaves CX
// at 7 and DI one past the match, and costs 5 + 3 * 9 = 32 cycles.
template <Rep K, Str op, unsigned W>
void repeat() {
  constexpr RepCost cost = rep_cost<K, op>();
  nec_ICount -= cost.setup;
  // A zero count still pays the setup but changes no memory, index or flag; entering the loop
  // would wrap CX to 0xFFFF and run on.
  if (I.regs[CX] == 0) return;
  do {
    string_once<op, W>();
    --I.regs[CX];
    nec_ICount -= cost.perIteration;
  } while (I.regs[CX] != 0 && keep_repeating<K, op>());
}

constexpr int32_t PREFIX_OVERRIDE_CYCLES = 2;

template <Rep K>
void repeat_prefix() {
  uint8_t op = fetch();
  switch (op) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:  // ES: CS: SS: DS:
      // Bits 3 and 4 of the override byte number the segment register: 0x36 >> 3 is 6, and 6 & 3
      // gives 2 for SS.
      prefix_base = seg_base((op >> 3) & 3);
      seg_prefix = 1;
      nec_ICount -= PREFIX_OVERRIDE_CYCLES;
      op = fetch();
      break;
    default:
      break;
  }
  switch (op) {
    case 0x6C: repeat<K, Str::Ins, 8>(); break;
    case 0x6D: repeat<K, Str::Ins, 16>(); break;
    case 0x6E: repeat<K, Str::Outs, 8>(); break;
    case 0x6F: repeat<K, Str::Outs, 16>(); break;
    case 0xA4: repeat<K, Str::Movs, 8>(); break;
    case 0xA5: repeat<K, Str::Movs, 16>(); break;
    case 0xA6: repeat<K, Str::Cmps, 8>(); break;
    case 0xA7: repeat<K, Str::Cmps, 16>(); break;
    case 0xAA: repeat<K, Str::Stos, 8>(); break;
    case 0xAB: repeat<K, Str::Stos, 16>(); break;
    case 0xAC: repeat<K, Str::Lods, 8>(); break;
    case 0xAD: repeat<K, Str::Lods, 16>(); break;
    case 0xAE: repeat<K, Str::Scas, 8>(); break;
    case 0xAF: repeat<K, Str::Scas, 16>(); break;
    default:
      // Anything else runs once as an ordinary instruction.
      run_prefixed(op);
      break;
  }
  // Reached even when CX was zero, since repeat returns to here; a flag left set would carry the
  // override into the next instruction.
  seg_prefix = 0;
}

template <Str op, unsigned W, int32_t cycles>
inline void single() {
  string_once<op, W>();
  nec_ICount -= cycles;
}

}  // namespace

// The byte and word forms of each instruction are charged the same.
void i_insb() { single<Str::Ins, 8, 6>(); }
void i_insw() { single<Str::Ins, 16, 6>(); }
void i_outsb() { single<Str::Outs, 8, 7>(); }
void i_outsw() { single<Str::Outs, 16, 7>(); }
void i_movsb() { single<Str::Movs, 8, 5>(); }
void i_movsw() { single<Str::Movs, 16, 5>(); }
void i_cmpsb() { single<Str::Cmps, 8, 6>(); }
void i_cmpsw() { single<Str::Cmps, 16, 6>(); }
void i_stosb() { single<Str::Stos, 8, 3>(); }
void i_stosw() { single<Str::Stos, 16, 3>(); }
void i_lodsb() { single<Str::Lods, 8, 3>(); }
void i_lodsw() { single<Str::Lods, 16, 3>(); }
void i_scasb() { single<Str::Scas, 8, 4>(); }
void i_scasw() { single<Str::Scas, 16, 4>(); }

void i_repne() { repeat_prefix<Rep::Ne>(); }
void i_repe() { repeat_prefix<Rep::E>(); }
void i_repnc() { repeat_prefix<Rep::Nc>(); }
void i_repc() { repeat_prefix<Rep::C>(); }
