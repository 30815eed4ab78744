// String instructions (INS, OUTS, MOVS, CMPS, STOS, LODS, SCAS) and the
// repeat prefixes REPNE and REP/REPE (the V30MZ has no REPNC/REPC). A
// repeated instruction runs its elements as a tight loop instantiated per
// opcode, as many as the slice has cycles for.
#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/modrm.h"
#include "core/nec/port_access.h"
#include "core/nec/prefix.h"
#include "core/ws/ports.h"

namespace {

enum class Str { Ins, Outs, Movs, Cmps, Stos, Lods, Scas };
enum class Rep { Ne, E };

constexpr bool is_compare(Str op) { return op == Str::Cmps || op == Str::Scas; }

inline void advance(int r, int step) { I.regs[r] = static_cast<uint16_t>(I.regs[r] + step); }

// One iteration: source seg:SI (DS unless overridden), destination ES:DI.
template <Str op, unsigned W>
inline void string_once() {
  constexpr int size = W / 8;
  const int step = I.DF ? -size : size;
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
      cpu_writeport(I.regs[DX] + 1u, read_byte(src + static_cast<uint16_t>(I.regs[SI] + 1)));
    }
    advance(SI, step);
  } else if constexpr (op == Str::Movs) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      write_byte(dst + I.regs[DI], read_byte(src + I.regs[SI]));
    } else {
      write_word_at(dst, I.regs[DI], read_word_at(src, I.regs[SI]));
    }
    advance(SI, step);
    advance(DI, step);
  } else if constexpr (op == Str::Cmps) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      flags_sub<8>(read_byte(src + I.regs[SI]), read_byte(dst + I.regs[DI]));
    } else {
      flags_sub<16>(read_word_at(src, I.regs[SI]), read_word_at(dst, I.regs[DI]));
    }
    advance(SI, step);
    advance(DI, step);
  } else if constexpr (op == Str::Stos) {
    if constexpr (W == 8) {
      write_byte(dst + I.regs[DI], breg(AL));
    } else {
      write_word_at(dst, I.regs[DI], I.regs[AX]);
    }
    advance(DI, step);
  } else if constexpr (op == Str::Lods) {
    const uint32_t src = default_base(DS);
    if constexpr (W == 8) {
      breg(AL) = read_byte(src + I.regs[SI]);
    } else {
      I.regs[AX] = read_word_at(src, I.regs[SI]);
    }
    advance(SI, step);
  } else {
    if constexpr (W == 8) {
      flags_sub<8>(breg(AL), read_byte(dst + I.regs[DI]));
    } else {
      flags_sub<16>(I.regs[AX], read_word_at(dst, I.regs[DI]));
    }
    advance(DI, step);
  }
}

// The figures of each string instruction.
template <Str op>
constexpr cycles::StringCost string_cost() {
  switch (op) {
    case Str::Ins: return cycles::INS;
    case Str::Outs: return cycles::OUTS;
    case Str::Movs: return cycles::MOVS;
    case Str::Cmps: return cycles::CMPS;
    case Str::Stos: return cycles::STOS;
    case Str::Lods: return cycles::LODS;
    case Str::Scas: return cycles::SCAS;
  }
  return {0, 0};
}

// Tested after each iteration.
template <Rep K, Str op>
inline bool keep_repeating() {
  if constexpr (!is_compare(op)) return true;
  if constexpr (K == Rep::Ne) return !flag_zf();
  return flag_zf();
}

// Runs elements until CX runs out, the condition fails or the slice's cycles
// are spent; true when the instruction is finished. An unfinished one is run
// again from its first prefix byte in the next slice, where it goes on
// without its start-up cost, so a long one spans lines element by element
// and an interrupt can come between two elements.
// INS and OUTS reach the ports, and a port write may remap the banks the
// code is read from.
constexpr bool uses_ports(Str op) { return op == Str::Ins || op == Str::Outs; }

// True when the port access of an element (or of the single instruction)
// costing `cost` from now falls past the running line (port_access.h).
template <Str op>
inline bool access_past_line(int32_t cost) {
  if constexpr (op == Str::Ins) return port_read_past_line(cost);
  return port_write_past_line(cost);
}

// One element costing `cost`, with its port access at the moment the
// console makes it: INS reads the port at the start of the element's last
// cycle, OUTS writes it at the end.
template <Str op, unsigned W>
inline void timed_string_once(int32_t cost) {
  if constexpr (op == Str::Ins) {
    nec_ICount -= cost - PORT_READ_BEFORE_END;
    string_once<op, W>();
    nec_ICount -= PORT_READ_BEFORE_END;
  } else if constexpr (op == Str::Outs) {
    nec_ICount -= cost;
    string_once<op, W>();
  } else {
    string_once<op, W>();
    nec_ICount -= cost;
  }
}

template <Rep K, Str op, unsigned W>
bool repeat() {
  constexpr cycles::StringCost cost = string_cost<op>();
  if (!nec_repeatResumes) nec_ICount -= cycles::REP_SETUP;
  nec_repeatResumes = 0;
  while (I.regs[CX] != 0) {
    if constexpr (uses_ports(op)) {
      // The element's port access belongs to the next line: the element
      // waits for the next slice, with the cycles this one has left.
      if (access_past_line<op>(cost.perElement)) [[unlikely]] {
        defer_to_next_slice();
        nec_repeatResumes = 1;
        return false;
      }
    }
    timed_string_once<op, W>(cost.perElement);
    --I.regs[CX];
    if (I.regs[CX] == 0 || !keep_repeating<K, op>()) break;
    // A cause the element's write raised is taken between two elements.
    if constexpr (op == Str::Outs) {
      if (interrupt_due()) [[unlikely]] {
        nec_repeatResumes = 1;
        return false;
      }
    }
    if (nec_ICount <= 0) {
      nec_repeatResumes = 1;
      return false;
    }
  }
  return true;
}

// startIp is the IP of the first prefix byte. An unfinished instruction is
// run again from it; an interrupt taken meanwhile returns to it.
template <Rep K, Str op, unsigned W>
inline const uint8_t* repeat_at(const uint8_t* pc, uint16_t startIp) {
  if constexpr (uses_ports(op)) {
    return call_out(pc, [startIp] {
      if (!repeat<K, op, W>()) I.ip = startIp;
      if constexpr (op == Str::Outs) take_interrupt_raised_by_write();
    });
  } else {
    return repeat<K, op, W>() ? pc : code_at(startIp);
  }
}

// pc points after the repeat prefix; the prefixes that ran this one (each a
// level of nec_prefixDepth) lie right before it.
template <Rep K>
const uint8_t* repeat_prefix(const uint8_t* pc) {
  const uint16_t startIp = static_cast<uint16_t>(ip_of(pc) - 1 - nec_prefixDepth);
  nec_ICount -= cycles::PREFIX;
  uint8_t op = *pc;
  switch (op) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:  // ES: CS: SS: DS:
      prefix_base = seg_base((op >> 3) & 3);
      seg_prefix = 1;
      nec_ICount -= cycles::PREFIX;
      op = *++pc;
      break;
    default:
      break;
  }
  switch (op) {
    case 0x6C: pc = repeat_at<K, Str::Ins, 8>(pc + 1, startIp); break;
    case 0x6D: pc = repeat_at<K, Str::Ins, 16>(pc + 1, startIp); break;
    case 0x6E: pc = repeat_at<K, Str::Outs, 8>(pc + 1, startIp); break;
    case 0x6F: pc = repeat_at<K, Str::Outs, 16>(pc + 1, startIp); break;
    case 0xA4: pc = repeat_at<K, Str::Movs, 8>(pc + 1, startIp); break;
    case 0xA5: pc = repeat_at<K, Str::Movs, 16>(pc + 1, startIp); break;
    case 0xA6: pc = repeat_at<K, Str::Cmps, 8>(pc + 1, startIp); break;
    case 0xA7: pc = repeat_at<K, Str::Cmps, 16>(pc + 1, startIp); break;
    case 0xAA: pc = repeat_at<K, Str::Stos, 8>(pc + 1, startIp); break;
    case 0xAB: pc = repeat_at<K, Str::Stos, 16>(pc + 1, startIp); break;
    case 0xAC: pc = repeat_at<K, Str::Lods, 8>(pc + 1, startIp); break;
    case 0xAD: pc = repeat_at<K, Str::Lods, 16>(pc + 1, startIp); break;
    case 0xAE: pc = repeat_at<K, Str::Scas, 8>(pc + 1, startIp); break;
    case 0xAF: pc = repeat_at<K, Str::Scas, 16>(pc + 1, startIp); break;
    default:
      // Anything else runs once as an ordinary instruction.
      pc = run_prefixed(pc);
      seg_prefix = 0;
      return pc;
  }
  seg_prefix = 0;
  return pc;
}

template <Str op, unsigned W>
inline const uint8_t* single(const uint8_t* pc) {
  constexpr int32_t cost = string_cost<op>().single;
  if constexpr (uses_ports(op)) {
    if (access_past_line<op>(cost)) [[unlikely]] return run_in_next_slice();
    return call_out(pc, [] {
      timed_string_once<op, W>(cost);
      if constexpr (op == Str::Outs) take_interrupt_raised_by_write();
    });
  }
  nec_ICount -= cost;
  string_once<op, W>();
  return pc;
}

}  // namespace

const uint8_t* i_insb(const uint8_t* pc) { return single<Str::Ins, 8>(pc); }
const uint8_t* i_insw(const uint8_t* pc) { return single<Str::Ins, 16>(pc); }
const uint8_t* i_outsb(const uint8_t* pc) { return single<Str::Outs, 8>(pc); }
const uint8_t* i_outsw(const uint8_t* pc) { return single<Str::Outs, 16>(pc); }
const uint8_t* i_movsb(const uint8_t* pc) { return single<Str::Movs, 8>(pc); }
const uint8_t* i_movsw(const uint8_t* pc) { return single<Str::Movs, 16>(pc); }
const uint8_t* i_cmpsb(const uint8_t* pc) { return single<Str::Cmps, 8>(pc); }
const uint8_t* i_cmpsw(const uint8_t* pc) { return single<Str::Cmps, 16>(pc); }
const uint8_t* i_stosb(const uint8_t* pc) { return single<Str::Stos, 8>(pc); }
const uint8_t* i_stosw(const uint8_t* pc) { return single<Str::Stos, 16>(pc); }
const uint8_t* i_lodsb(const uint8_t* pc) { return single<Str::Lods, 8>(pc); }
const uint8_t* i_lodsw(const uint8_t* pc) { return single<Str::Lods, 16>(pc); }
const uint8_t* i_scasb(const uint8_t* pc) { return single<Str::Scas, 8>(pc); }
const uint8_t* i_scasw(const uint8_t* pc) { return single<Str::Scas, 16>(pc); }

const uint8_t* i_repne(const uint8_t* pc) { return repeat_prefix<Rep::Ne>(pc); }
const uint8_t* i_repe(const uint8_t* pc) { return repeat_prefix<Rep::E>(pc); }
