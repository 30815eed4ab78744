// String instructions (INS, OUTS, MOVS, CMPS, STOS, LODS, SCAS) and the
// repeat prefixes REPNE and REP/REPE (the V30MZ has no REPNC/REPC). A
// repeated instruction runs its elements as a tight loop instantiated per
// opcode, as many as the slice has cycles for.
#include <type_traits>

#include "core/nec/alu.h"
#include "core/nec/handlers.h"
#include "core/nec/modrm.h"
#include "core/nec/port_access.h"
#include "core/nec/prefix.h"
#include "core/ws/ports.h"
#include "core/nec/run_step.h"

namespace {

enum class Str { Ins, Outs, Movs, Cmps, Stos, Lods, Scas };
enum class Rep { Ne, E };

constexpr bool is_compare(Str op) { return op == Str::Cmps || op == Str::Scas; }

inline void advance(Machine& m, int r, int step) {
  m.cpu.I.regs[r] = static_cast<uint16_t>(m.cpu.I.regs[r] + step);
}

// One iteration: source seg:SI (DS unless overridden), destination ES:DI.
template <Str op, unsigned W>
inline void string_once(Machine& m) {
  constexpr int size = W / 8;
  const uint16_t step = string_step(m, size);
  const uint32_t dst = m.cpu.stringDestinationBase;
  if constexpr (op == Str::Ins) {
    // The second byte of INSW wraps within the segment; the port number
    // within the 256-port space.
    write_byte(m, dst + m.cpu.I.regs[DI], cpu_readport(m, breg(m, DL)));
    if constexpr (W == 16) {
      write_byte(m, dst + static_cast<uint16_t>(m.cpu.I.regs[DI] + 1),
                 cpu_readport(m, static_cast<uint8_t>(breg(m, DL) + 1)));
    }
    advance(m, DI, step);
  } else if constexpr (op == Str::Outs) {
    const uint32_t src = default_base(m, DS);
    cpu_writeport(m, m.cpu.I.regs[DX], read_byte(m, src + m.cpu.I.regs[SI]));
    if constexpr (W == 16) {
      cpu_writeport(m, m.cpu.I.regs[DX] + 1u,
                    read_byte(m, src + static_cast<uint16_t>(m.cpu.I.regs[SI] + 1)));
    }
    advance(m, SI, step);
  } else if constexpr (op == Str::Movs) {
    const uint32_t src = default_base(m, DS);
    if constexpr (W == 8) {
      write_byte(m, dst + m.cpu.I.regs[DI], read_byte(m, src + m.cpu.I.regs[SI]));
    } else {
      write_word_at(m, dst, m.cpu.I.regs[DI], read_word_at(m, src, m.cpu.I.regs[SI]));
    }
    advance(m, SI, step);
    advance(m, DI, step);
  } else if constexpr (op == Str::Cmps) {
    const uint32_t src = default_base(m, DS);
    if constexpr (W == 8) {
      flags_sub<8>(m, read_byte(m, src + m.cpu.I.regs[SI]), read_byte(m, dst + m.cpu.I.regs[DI]));
    } else {
      flags_sub<16>(m, read_word_at(m, src, m.cpu.I.regs[SI]),
                    read_word_at(m, dst, m.cpu.I.regs[DI]));
    }
    advance(m, SI, step);
    advance(m, DI, step);
  } else if constexpr (op == Str::Stos) {
    if constexpr (W == 8) {
      write_byte(m, dst + m.cpu.I.regs[DI], breg(m, AL));
    } else {
      write_word_at(m, dst, m.cpu.I.regs[DI], m.cpu.I.regs[AX]);
    }
    advance(m, DI, step);
  } else if constexpr (op == Str::Lods) {
    const uint32_t src = default_base(m, DS);
    if constexpr (W == 8) {
      breg(m, AL) = read_byte(m, src + m.cpu.I.regs[SI]);
    } else {
      m.cpu.I.regs[AX] = read_word_at(m, src, m.cpu.I.regs[SI]);
    }
    advance(m, SI, step);
  } else {
    if constexpr (W == 8) {
      flags_sub<8>(m, breg(m, AL), read_byte(m, dst + m.cpu.I.regs[DI]));
    } else {
      flags_sub<16>(m, m.cpu.I.regs[AX], read_word_at(m, dst, m.cpu.I.regs[DI]));
    }
    advance(m, DI, step);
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
inline bool keep_repeating(Machine& m) {
  if constexpr (!is_compare(op)) return true;
  if constexpr (K == Rep::Ne) return !flag_zf(m);
  return flag_zf(m);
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
inline bool access_past_line(Machine& m, int32_t cost) {
  if constexpr (op == Str::Ins) return port_read_past_line(m, cost);
  return port_write_past_line(m, cost);
}

// One element costing `cost`, with its port access at the moment the
// console makes it: INS reads the port at the start of the element's last
// cycle, OUTS writes it at the end.
template <Str op, unsigned W>
inline void timed_string_once(Machine& m, int32_t cost) {
  if constexpr (op == Str::Ins) {
    m.cpu.ICount -= cost - PORT_READ_BEFORE_END;
    string_once<op, W>(m);
    m.cpu.ICount -= PORT_READ_BEFORE_END;
  } else if constexpr (op == Str::Outs) {
    m.cpu.ICount -= cost;
    string_once<op, W>(m);
  } else {
    string_once<op, W>(m);
    m.cpu.ICount -= cost;
  }
}

// A store of a repeated MOVS or STOS. Programs copy the same tile and map
// words again every frame: one that leaves internal RAM as it is ends at
// the compare (as the write path would end it for each byte), any other
// beyond the plain RAM goes through that path.
inline void store_string_element(Machine& m, uint32_t base, uint16_t offset, uint8_t v) {
  const uint32_t a = base + offset;
  if (a < WS_TILE_RAM_BEGIN) [[likely]] {
    m.ws.ram[a] = v;
  } else if (a >= WS_RAM_SIZE || m.ws.ram[a] != v) {
    write_byte(m, a, v);
  }
}
inline void store_string_element(Machine& m, uint32_t base, uint16_t offset, uint16_t v) {
  const uint32_t a = base + offset;
  if (word_below_tiles(a)) [[likely]] {
    store_ram_word(m, a, v);
  } else if (a >= LAST_OFFSET || load_ram_word(m, a) != v) {
    write_word_at_elsewhere(m, base, offset, v);
  }
}

// REP MOVS and REP STOS write memory and nothing else: their segment bases
// and step stay as they are for the whole instruction and are worked out
// once, before the first element.
template <Str op, unsigned W>
bool repeat_stores(Machine& m) {
  using Element = std::conditional_t<W == 8, uint8_t, uint16_t>;
  constexpr int32_t perElement = string_cost<op>().perElement;
  constexpr int size = W / 8;
  const uint32_t dst = m.cpu.stringDestinationBase;
  const uint32_t src = default_base(m, DS);
  const uint16_t step = string_step(m, size);
  uint16_t* const regs = m.cpu.I.regs;
  while (regs[CX] != 0) {
    Element v;
    if constexpr (op == Str::Stos) {
      v = static_cast<Element>(regs[AX]);
    } else if constexpr (W == 8) {
      v = read_byte(m, src + regs[SI]);
    } else {
      v = read_word_at(m, src, regs[SI]);
    }
    store_string_element(m, dst, regs[DI], v);
    if constexpr (op == Str::Movs) regs[SI] = static_cast<uint16_t>(regs[SI] + step);
    regs[DI] = static_cast<uint16_t>(regs[DI] + step);
    m.cpu.ICount -= perElement;
    if (--regs[CX] == 0) break;
    if (m.cpu.ICount <= 0) {
      m.cpu.repeatResumes = 1;
      return false;
    }
  }
  return true;
}

template <Rep K, Str op, unsigned W>
bool repeat(Machine& m) {
  constexpr cycles::StringCost cost = string_cost<op>();
  if (!m.cpu.repeatResumes) m.cpu.ICount -= cycles::REP_SETUP;
  m.cpu.repeatResumes = 0;
  if constexpr (op == Str::Movs || op == Str::Stos) return repeat_stores<op, W>(m);
  while (m.cpu.I.regs[CX] != 0) {
    if constexpr (uses_ports(op)) {
      // The element's port access belongs to the next line: the element
      // waits for the next slice, with the cycles this one has left.
      if (access_past_line<op>(m, cost.perElement)) [[unlikely]] {
        defer_to_next_slice(m);
        m.cpu.repeatResumes = 1;
        return false;
      }
    }
    timed_string_once<op, W>(m, cost.perElement);
    --m.cpu.I.regs[CX];
    if (m.cpu.I.regs[CX] == 0 || !keep_repeating<K, op>(m)) break;
    // A cause the element's write raised is taken between two elements.
    if constexpr (op == Str::Outs) {
      if (interrupt_due(m)) [[unlikely]] {
        m.cpu.repeatResumes = 1;
        return false;
      }
    }
    if (m.cpu.ICount <= 0) {
      m.cpu.repeatResumes = 1;
      return false;
    }
  }
  return true;
}

// startIp is the IP of the first prefix byte. An unfinished instruction is
// run again from it; an interrupt taken meanwhile returns to it.
template <Rep K, Str op, unsigned W>
inline const uint8_t* repeat_at(Machine& m, const uint8_t* pc, uint16_t startIp) {
  if constexpr (uses_ports(op)) {
    return call_out(m, pc, [&m, startIp] {
      if (!repeat<K, op, W>(m)) m.cpu.I.ip = startIp;
      if constexpr (op == Str::Outs) take_interrupt_raised_by_write(m);
    });
  } else {
    return repeat<K, op, W>(m) ? pc : code_at(m, startIp);
  }
}

// pc points after the repeat prefix; the prefixes that ran this one (each a
// level of prefixDepth) lie right before it.
template <Rep K>
const uint8_t* repeat_prefix(Machine& m, const uint8_t* pc) {
  const uint16_t startIp = static_cast<uint16_t>(ip_of(m, pc) - 1 - m.cpu.prefixDepth);
  m.cpu.ICount -= cycles::PREFIX;
  uint8_t op = *pc;
  switch (op) {
    case 0x26: case 0x2E: case 0x36: case 0x3E:  // ES: CS: SS: DS:
      begin_segment_override(m, seg_base(m, (op >> 3) & 3));
      m.cpu.ICount -= cycles::PREFIX;
      op = *++pc;
      break;
    default:
      break;
  }
  switch (op) {
    case 0x6C:
      pc = repeat_at<K, Str::Ins, 8>(m, pc + 1, startIp);
      break;
    case 0x6D:
      pc = repeat_at<K, Str::Ins, 16>(m, pc + 1, startIp);
      break;
    case 0x6E:
      pc = repeat_at<K, Str::Outs, 8>(m, pc + 1, startIp);
      break;
    case 0x6F:
      pc = repeat_at<K, Str::Outs, 16>(m, pc + 1, startIp);
      break;
    case 0xA4:
      pc = repeat_at<K, Str::Movs, 8>(m, pc + 1, startIp);
      break;
    case 0xA5:
      pc = repeat_at<K, Str::Movs, 16>(m, pc + 1, startIp);
      break;
    case 0xA6:
      pc = repeat_at<K, Str::Cmps, 8>(m, pc + 1, startIp);
      break;
    case 0xA7:
      pc = repeat_at<K, Str::Cmps, 16>(m, pc + 1, startIp);
      break;
    case 0xAA:
      pc = repeat_at<K, Str::Stos, 8>(m, pc + 1, startIp);
      break;
    case 0xAB:
      pc = repeat_at<K, Str::Stos, 16>(m, pc + 1, startIp);
      break;
    case 0xAC:
      pc = repeat_at<K, Str::Lods, 8>(m, pc + 1, startIp);
      break;
    case 0xAD:
      pc = repeat_at<K, Str::Lods, 16>(m, pc + 1, startIp);
      break;
    case 0xAE:
      pc = repeat_at<K, Str::Scas, 8>(m, pc + 1, startIp);
      break;
    case 0xAF:
      pc = repeat_at<K, Str::Scas, 16>(m, pc + 1, startIp);
      break;
    default:
      // Anything else runs once as an ordinary instruction.
      pc = run_prefixed(m, pc);
      end_segment_override(m);
      return pc;
  }
  end_segment_override(m);
  return pc;
}

template <Str op, unsigned W>
inline const uint8_t* single(Machine& m, const uint8_t* pc) {
  constexpr int32_t cost = string_cost<op>().single;
  if constexpr (uses_ports(op)) {
    if (access_past_line<op>(m, cost)) [[unlikely]]
      return run_in_next_slice(m);
    return call_out(m, pc, [&] {
      timed_string_once<op, W>(m, cost);
      if constexpr (op == Str::Outs) take_interrupt_raised_by_write(m);
    });
  }
  m.cpu.ICount -= cost;
  if constexpr (op == Str::Stos) {
    // The store ends the instruction: made as its tail call, so that STOS
    // needs no stack frame.
    const uint32_t dst = m.cpu.stringDestinationBase;
    const uint16_t di = m.cpu.I.regs[DI];
    advance(m, DI, string_step(m, W / 8));
    if constexpr (W == 8) return write_byte_then(m, dst + di, breg(m, AL), pc);
    return write_word_at_then(m, dst, di, m.cpu.I.regs[AX], pc);
  }
  if constexpr (op == Str::Movs) {
    // Read, both pointers stepped, then the store as the tail call, as
    // for STOS.
    const uint32_t dst = m.cpu.stringDestinationBase;
    const uint16_t di = m.cpu.I.regs[DI];
    const uint16_t si = m.cpu.I.regs[SI];
    const uint32_t src = default_base(m, DS);
    constexpr int size = W / 8;
    const uint16_t step = string_step(m, size);
    if constexpr (W == 8) {
      const uint8_t v = read_byte(m, src + si);
      advance(m, SI, step);
      advance(m, DI, step);
      return write_byte_then(m, dst + di, v, pc);
    } else {
      const uint16_t v = read_word_at(m, src, si);
      advance(m, SI, step);
      advance(m, DI, step);
      return write_word_at_then(m, dst, di, v, pc);
    }
  }
  if constexpr (op == Str::Lods) {
    // The step read after the load: GCC then keeps it out of the registers
    // the load needs.
    const uint32_t src = default_base(m, DS);
    const uint16_t si = m.cpu.I.regs[SI];
    if constexpr (W == 8) {
      breg(m, AL) = read_byte(m, src + si);
    } else {
      m.cpu.I.regs[AX] = read_word_at(m, src, si);
    }
    constexpr int size = W / 8;
    m.cpu.I.regs[SI] = static_cast<uint16_t>(si + string_step(m, size));
    return pc;
  }
  string_once<op, W>(m);
  return pc;
}

}  // namespace

const uint8_t* i_insb(Machine& m, const uint8_t* pc) { return single<Str::Ins, 8>(m, pc); }
const uint8_t* i_insw(Machine& m, const uint8_t* pc) { return single<Str::Ins, 16>(m, pc); }
const uint8_t* i_outsb(Machine& m, const uint8_t* pc) { return single<Str::Outs, 8>(m, pc); }
const uint8_t* i_outsw(Machine& m, const uint8_t* pc) { return single<Str::Outs, 16>(m, pc); }
const uint8_t* i_movsb(Machine& m, const uint8_t* pc) { return single<Str::Movs, 8>(m, pc); }
const uint8_t* i_movsw(Machine& m, const uint8_t* pc) { return single<Str::Movs, 16>(m, pc); }
const uint8_t* i_cmpsb(Machine& m, const uint8_t* pc) { return single<Str::Cmps, 8>(m, pc); }
const uint8_t* i_cmpsw(Machine& m, const uint8_t* pc) { return single<Str::Cmps, 16>(m, pc); }
const uint8_t* i_stosb(Machine& m, const uint8_t* pc) { return single<Str::Stos, 8>(m, pc); }
const uint8_t* i_stosw(Machine& m, const uint8_t* pc) { return single<Str::Stos, 16>(m, pc); }
const uint8_t* i_lodsb(Machine& m, const uint8_t* pc) { return single<Str::Lods, 8>(m, pc); }
const uint8_t* i_lodsw(Machine& m, const uint8_t* pc) { return single<Str::Lods, 16>(m, pc); }
const uint8_t* i_scasb(Machine& m, const uint8_t* pc) { return single<Str::Scas, 8>(m, pc); }
const uint8_t* i_scasw(Machine& m, const uint8_t* pc) { return single<Str::Scas, 16>(m, pc); }

const uint8_t* i_repne(Machine& m, const uint8_t* pc) { return repeat_prefix<Rep::Ne>(m, pc); }
const uint8_t* i_repe(Machine& m, const uint8_t* pc) { return repeat_prefix<Rep::E>(m, pc); }

namespace {

// Whether the string store of a STOS or MOVS lies in the plain RAM below
// the tiles: the guard of its step in a run (run_step.h). Loads never call
// out.
inline bool string_store_below_tiles(Machine& m, const uint8_t*) {
  return word_below_tiles(m.cpu.stringDestinationBase + m.cpu.I.regs[DI]);
}

}  // namespace

// The steps of this file's instructions in a straight run (run_step.h).
NecRunStepFunction* strings_run_step(uint8_t op, uint8_t, bool notesPrevious) {
  switch (op) {
    case 0xA4: return run_guarded_step<i_movsb, string_store_below_tiles>;  // MOVSB
    case 0xA5: return run_guarded_step<i_movsw, string_store_below_tiles>;  // MOVSW
    case 0xA6: return run_handler_step<i_cmpsb, false>(notesPrevious);  // CMPSB
    case 0xA7: return run_handler_step<i_cmpsw, false>(notesPrevious);  // CMPSW
    case 0xAA: return run_guarded_step<i_stosb, string_store_below_tiles>;  // STOSB
    case 0xAB: return run_guarded_step<i_stosw, string_store_below_tiles>;  // STOSW
    case 0xAC: return run_handler_step<i_lodsb, false>(notesPrevious);  // LODSB
    case 0xAD: return run_handler_step<i_lodsw, false>(notesPrevious);  // LODSW
    case 0xAE: return run_handler_step<i_scasb, false>(notesPrevious);  // SCASB
    case 0xAF: return run_handler_step<i_scasw, false>(notesPrevious);  // SCASW
    default: return nullptr;
  }
}
