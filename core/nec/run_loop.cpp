// The processor's global state, the run loop, interrupt entry and the
// register access the machine uses.
#include <cassert>
#include <cstring>

#include "core/nec/address_interlock.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/memory_access.h"
#include "core/nec/modrm.h"
#include "core/nec/nec.h"
#include "core/nec/opcode_table.h"
#include "core/nec/port_access.h"
#include "core/nec/registers.h"
#include "core/nec/straight_run.h"
#include "core/nec/trace.h"
#include "core/ws/scanline.h"

namespace {

constexpr uint16_t RESET_CS = 0xFFFF;
constexpr int SINGLE_STEP_VECTOR = 1;

// The entry sequence itself; what it costs is charged by whoever raised the
// interrupt. A repeated string instruction it interrupts starts afresh when
// the handler returns to it. The vector is read early in the entry's forty
// or so cycles, and the queue is full of the handler's code by its end (a
// handler of five three-byte and one-byte instructions runs them at one
// cycle each).
void interrupt_entry(Machine& m, uint32_t vector) {
  push(m, pack_flags(m));
  m.cpu.I.TF = 0;
  m.cpu.I.IF = 0;
  m.cpu.I.halted = 0;
  const uint16_t ip = read_word(m, vector);
  const uint16_t cs = read_word(m, vector + 2);
  push(m, m.cpu.I.sregs[CS]);
  push(m, m.cpu.I.ip);
  m.cpu.repeatResumes = 0;
  set_cs(m, cs);
  m.cpu.I.ip = ip;
  queue_full_at(m, ip);
  forget_previous_instruction(m);
}

// The instruction at pc, inside the window or at the start of a freshly
// filled bounce buffer, where pc is exactly codeBase + IP, which is all the
// queue and the interlock's note need (processor.h): the opcode byte once
// the queue has it, then its handler. count is the cycle count now. The
// note comes first, where it stores pc as it is (two host instructions
// fewer than after the wait, which masks a copy of it).
inline const uint8_t* run_instruction_at(Machine& m, const uint8_t* pc, int32_t count) {
  note_instruction_start(m, pc);
  wait_for_fetch(m, pc, count);
  const uint8_t op = *pc;
  return nec_instruction[op](m, pc + 1);
}

// One instruction. The cycle count is read before the window check, next to
// the loop's own test of it, so that the fast path needs no second load;
// the bounce path reads it again after its call.
inline const uint8_t* step(Machine& m, const uint8_t* pc) {
  const int32_t count = m.cpu.ICount;
  if (!in_fast_window(m, pc)) [[unlikely]] {
    // Still inside the window after a transfer of control (fastLimit 0
    // only asked for a look), else the bounce path.
    if (reinterpret_cast<uintptr_t>(pc) < m.cpu.windowLimit) {
      m.cpu.fastLimit = m.cpu.windowLimit;
    } else {
      pc = nec_codeAhead(m, pc);
    }
    return run_instruction_at(m, pc, m.cpu.ICount);
  }
  return run_instruction_at(m, pc, count);
}

// The run that starts at pc, whose instructions all lie in the window.
// Until their costs are known it runs one instruction at a time, noting
// them; then as a whole when it ends before the slice does (straight_run.h),
// else one at a time as step would.
[[gnu::noinline]] const uint8_t* learn_straight_run(Machine& m, NecStraightRun& run,
                                                   const uint8_t* pc) {
  int32_t costs[STRAIGHT_RUN_MOST];
  for (uint32_t i = 0;;) {
    note_instruction_start(m, pc);
    wait_for_fetch(m, pc, m.cpu.ICount);
    const int32_t before = m.cpu.ICount;
    const uint8_t* const expected = straight_next(pc);
    pc = nec_instruction[*pc](m, pc + 1);
    costs[i] = before - m.cpu.ICount;
    // A handler that reads its instruction otherwise than the run's decoder
    // leaves the run out for good.
    if (pc != expected) [[unlikely]] {
      run.instructions = 0;
      return pc;
    }
    if (++i == run.instructions) {
      time_straight_run(run, costs);
      return pc;
    }
    if (m.cpu.ICount <= 0) return pc;
  }
}

// The instructions from pc to end, back to back, with the queue's waits
// already charged (left: the cycle count then) and the slack they leave at
// end. Their handlers read only the previous instruction's start (the
// address interlock), so that alone is noted for each, two at a time so that
// the compiler need not copy pc; the current one is noted once, for the
// last.
inline const uint8_t* run_back_to_back(Machine& m, const uint8_t* pc, const uint8_t* end,
                                       int32_t left, int32_t exitSlack,
                                       [[maybe_unused]] int32_t cycles) {
  m.cpu.ICount = left;
  m.cpu.decode.previous = m.cpu.decode.current;
  for (;;) {
    const uint8_t* const next = nec_instruction[*pc](m, pc + 1);
    if (next == end) break;
    m.cpu.decode.previous = code_address(pc);
    pc = nec_instruction[*next](m, next + 1);
    if (pc == end) {
      pc = next;
      break;
    }
    m.cpu.decode.previous = code_address(next);
  }
  m.cpu.decode.current = code_address(pc);
  assert(m.cpu.ICount == left - cycles);
  m.cpu.fetch.origin = static_cast<uint32_t>(m.cpu.ICount) + static_cast<uint32_t>(exitSlack) +
                       (code_address(end) & ~uint32_t{1});
  return end;
}

// A timed run at pc, whose instructions all lie in the window: all of it
// when it ends before the slice does, else as much of it as a cut allows
// and the rest one instruction at a time up to the slice's end (the next
// slice looks for a run where this one stopped).
inline const uint8_t* straight_run(Machine& m, const NecStraightRun& run, const uint8_t* pc) {
  const int32_t count = m.cpu.ICount;
  const uint32_t word = code_address(pc) & ~uint32_t{1};
  int32_t slack = static_cast<int32_t>(m.cpu.fetch.origin - word) - count;
  int32_t stall = 0;
  if (static_cast<uint32_t>(slack) > FULL_QUEUE_CYCLES) [[unlikely]] {
    if (slack < 0) {
      stall = -slack;
      slack = 0;
    } else {
      slack = static_cast<int32_t>(FULL_QUEUE_CYCLES);
    }
  }
  const int32_t left = count - stall - run.stall[slack];
  if (left - run.cycles <= 0) [[unlikely]] {
    for (uint32_t c = STRAIGHT_RUN_CUTS; c-- > 0;) {
      const NecRunCut& cut = run.cuts[c];
      const int32_t cutLeft = count - stall - cut.stall[slack];
      if (cut.end && cutLeft - cut.cycles > 0) {
        pc = run_back_to_back(m, pc, cut.end, cutLeft, cut.exitSlack[slack], cut.cycles);
        break;
      }
    }
    while (pc != run.end && m.cpu.ICount > 0) pc = step(m, pc);
    m.cpu.runCut = pc != run.end;
    return pc;
  }
  return run_back_to_back(m, pc, run.end, left, run.exitSlack[slack], run.cycles);
}

// A straight run may start at pc (or at the instruction after it): runs it
// and the instructions after it, or the one instruction. After a run, the
// instruction that ended it is not looked up; the one after that is, unless
// the first moved control.
inline const uint8_t* straight_runs_from(Machine& m, const uint8_t* pc) {
  for (;;) {
    NecStraightRun& run = straight_run_slot(m, pc);
    // Only the image's bytes never change (RAM and the SRAM may be written
    // while a run runs): a slot holds no other address.
    if (run.start != pc) [[unlikely]] {
      const uintptr_t offset =
          reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(m.romAddr);
      if (offset >= m.romSize) break;
      find_straight_run(m, run, pc);
    }
    // The same bytes seen through a window that ends sooner, or starts
    // later, do not make the run.
    if (!run.instructions || reinterpret_cast<uintptr_t>(run.highest) >= m.cpu.windowLimit ||
        run.lowest < m.cpu.codeWindow) {
      m.cpu.noRunAt = pc;
      break;
    }
    if (run.first != pc) {
      pc = run_instruction_at(m, pc, m.cpu.ICount);
      if (pc != run.first || m.cpu.ICount <= 0) [[unlikely]] return pc;
    }
    if (!run.timed) [[unlikely]] return learn_straight_run(m, run, pc);
    pc = straight_run(m, run, pc);
    if (m.cpu.ICount <= 0) return pc;
    pc = step(m, pc);
    if (m.cpu.fastLimit == 0 || m.cpu.ICount <= 0 ||
        reinterpret_cast<uintptr_t>(pc) >= m.cpu.windowLimit || !MAY_START_STRAIGHT_RUN[*pc]) {
      return pc;
    }
  }
  return run_instruction_at(m, pc, m.cpu.ICount);
}

// The instruction at pc when fastLimit sent it here: after a transfer of
// control back to a loop's head (refill_queue_at), where a straight run may
// start, or past the window's end (the bounce path).
inline const uint8_t* look_at(Machine& m, const uint8_t* pc) {
  if (reinterpret_cast<uintptr_t>(pc) >= m.cpu.windowLimit) [[unlikely]] return step(m, pc);
  m.cpu.fastLimit = m.cpu.windowLimit;
  if (pc != m.cpu.noRunAt && MAY_START_STRAIGHT_RUN[*pc]) return straight_runs_from(m, pc);
  return run_instruction_at(m, pc, m.cpu.ICount);
}

// One instruction (or a straight run) on the fast path: as step, with the
// look for a run where fastLimit asks for one.
inline const uint8_t* fast_step(Machine& m, const uint8_t* pc) {
  const int32_t count = m.cpu.ICount;
  if (!in_fast_window(m, pc)) [[unlikely]] return look_at(m, pc);
  return run_instruction_at(m, pc, count);
}

// One instruction on the careful path, which also ends an interrupt shadow:
// once the instruction in it has run, a pending interrupt is taken, unless
// that instruction opened a shadow of its own.
inline const uint8_t* careful_step(Machine& m, const uint8_t* pc) {
  const uint8_t shadow = m.cpu.interruptShadow;
  m.cpu.interruptShadow = 0;
  pc = step(m, pc);
  if (shadow && !m.cpu.interruptShadow) pc = call_out(m, pc, [&] { ws_int_check(m); });
  return pc;
}

// codeBase moves: the queue's refill point and the noted instruction starts,
// which carry its low half, move with it.
void move_code_base(Machine& m, uintptr_t base) {
  const uint32_t shift = static_cast<uint32_t>(base) - code_base_low(m);
  m.cpu.fetch.origin += shift;
  m.cpu.decode.previous += shift;
  m.cpu.decode.current += shift;
  m.cpu.codeBase = base;
}

// Back in the window: the bounce path from its end on.
void set_fast_limits(Machine& m) {
  m.cpu.windowLimit = m.cpu.codeBase + m.cpu.windowFastEnd;
  m.cpu.fastLimit = m.cpu.windowLimit;
}

}  // namespace

const uint8_t* nec_codeAhead(Machine& m, const uint8_t* pc) {
  const uint16_t ip = ip_of(m, pc);
  if (m.cpu.codeWindow && ip < m.cpu.windowFastEnd) {
    move_code_base(m, reinterpret_cast<uintptr_t>(m.cpu.codeWindow));
    set_fast_limits(m);
    return m.cpu.codeWindow + ip;
  }
  // Near the end of the window (or with none): the next bytes at CS:IP,
  // wrapping at 16 bits, each read through the bank table. IP stays
  // pc - codeBase for the pointers the instruction computes from it; the
  // bytes go to the buffer's first or second byte, whichever has IP's
  // parity, so that codeBase stays even.
  uint8_t* const bytes =
      m.cpu.bounceBuffer + ((reinterpret_cast<uintptr_t>(m.cpu.bounceBuffer) ^ ip) & 1);
  const uint32_t base = seg_base(m, CS);
  for (uint32_t i = 0; i < CODE_BYTES_AHEAD; ++i) {
    bytes[i] = read_byte(m, base + static_cast<uint16_t>(ip + i));
  }
  move_code_base(m, reinterpret_cast<uintptr_t>(bytes) - ip);
  // The next instruction is looked at again, whether it lies in the buffer
  // or not.
  m.cpu.fastLimit = 0;
  m.cpu.windowLimit = 0;
  return bytes;
}

namespace {

// How many bytes from CS:0000 on lie in one host block: the rest of the bank
// the segment starts in, or the whole segment when it runs on into the next
// bank and the two are banks of the image mapped back to back (the linear
// banks usually are).
uint32_t contiguous_code_bytes(const Machine& m, uint32_t bank, uint32_t offset) {
  const uint32_t inFirstBank = 0x10000 - offset;
  constexpr uint32_t FIRST_IMAGE_BANK = 2;
  if (offset == 0 || bank < FIRST_IMAGE_BANK || bank + 1 > 15 || !m.romAddr) return inFirstBank;
  const auto image = reinterpret_cast<uintptr_t>(m.romAddr);
  const auto lo = reinterpret_cast<uintptr_t>(m.romMap[bank]);
  const auto hi = reinterpret_cast<uintptr_t>(m.romMap[bank + 1]);
  if (hi != lo + 0x10000 || lo < image || hi + 0x10000 > image + m.romSize) return inFirstBank;
  return 0x10000;
}

}  // namespace

void nec_refreshCodeWindow(Machine& m) {
  const uint32_t base = seg_base(m, CS);
  const uint32_t bank = base >> 16;
  const uint32_t offset = base & 0xFFFF;
  // The window follows from CS, the two bank pointers and the image (which
  // changes only with a reset): with none of them changed and codeBase on
  // the window, everything below would come out as it is (this runs at
  // every slice and every far transfer).
  const uint8_t* const banks[2] = {m.romMap[bank], m.romMap[(bank + 1) & 15]};
  if (m.cpu.codeWindow && m.cpu.codeBase == reinterpret_cast<uintptr_t>(m.cpu.codeWindow) &&
      m.cpu.windowSegment == m.cpu.I.sregs[CS] && m.cpu.windowBanks[0] == banks[0] &&
      m.cpu.windowBanks[1] == banks[1]) {
    m.cpu.fastLimit = m.cpu.codeBase + m.cpu.windowFastEnd;
    return;
  }
  m.cpu.windowSegment = m.cpu.I.sregs[CS];
  m.cpu.windowBanks[0] = banks[0];
  m.cpu.windowBanks[1] = banks[1];
  const uint32_t bytes = m.romMap[bank] ? contiguous_code_bytes(m, bank, offset) : 0;
  // The queue's arithmetic needs an even codeBase (processor.h): a block at an
  // odd host address, should there be one, is read through the bounce buffer.
  const bool evenBlock = (reinterpret_cast<uintptr_t>(m.romMap[bank]) & 1) == 0;
  if (bytes > CODE_BYTES_AHEAD && evenBlock) {
    m.cpu.codeWindow = m.romMap[bank] + offset;
    m.cpu.windowFastEnd = bytes - CODE_BYTES_AHEAD;
    move_code_base(m, reinterpret_cast<uintptr_t>(m.cpu.codeWindow));
    set_fast_limits(m);
  } else {
    // Every instruction goes through the bounce buffer; code_at() pointers
    // are plain IP values until then.
    m.cpu.codeWindow = nullptr;
    m.cpu.windowFastEnd = 0;
    move_code_base(m, 0);
    m.cpu.fastLimit = 0;
    m.cpu.windowLimit = 0;
  }
}

void stack_write_elsewhere(Machine& m, uint32_t base, uint16_t offset, uint16_t v) {
  write_word_at(m, base, offset, v);
}

void write_word_bytes(Machine& m, uint32_t a, uint16_t v) {
  write_byte(m, a, static_cast<uint8_t>(v));
  write_byte(m, a + 1, static_cast<uint8_t>(v >> 8));
}

void nec_codeBanksChanged(Machine& m) { nec_refreshCodeWindow(m); }

void nec_interrupt(Machine& m, int number) {
  if (number == -1) return;
  interrupt_entry(m, static_cast<uint32_t>(number & 0xFF) * 4);
}

int nec_int(Machine& m, int vector_address) {
  if (!m.cpu.I.IF || m.cpu.interruptShadow) return 0;
  m.cpu.ICount -= cycles::HARDWARE_INTERRUPT;
  interrupt_entry(m, static_cast<uint32_t>(vector_address));
  return 1;
}

void nec_reset(Machine& m) {
  // A new image may lie where the last one did.
  m.cpu.windowBanks[0] = m.cpu.windowBanks[1] = nullptr;
  m.cpu.codeWindow = nullptr;
  forget_straight_runs(m);
  m.cpu.noRunAt = nullptr;
  m.cpu.runCut = false;
  m.cpu.I = NecRegisters{};
  std::memcpy(m.cpu.I.tag, "CPU", 4);
  m.cpu.I.sregs[CS] = RESET_CS;
  nec_refreshCodeWindow(m);
  refresh_register_memos(m);
  m.cpu.I.MF = 1;
  // ZF and PF read clear after reset.
  set_sign_zero_parity(m, false, false, false);
  m.cpu.no_interrupt = 0;
  m.cpu.ICount = 0;
  m.cpu.repeatResumes = 0;
  m.cpu.interruptShadow = 0;
  refill_queue_at(m, m.cpu.I.ip);
  forget_previous_instruction(m);
}

// The slice's cycles are added to what the last one left: an instruction
// that ran past the end of the last slice has already spent part of this
// one, and one that ran past it entirely leaves this slice nothing to run.
int nec_execute(Machine& m, int cycles) {
  m.cpu.ICount += cycles;
  m.cpu.fetch.origin += static_cast<uint32_t>(cycles);
  const int32_t start = m.cpu.ICount;
  if (m.cpu.ICount <= 0) return 0;
  // After HLT the processor idles until the interrupt controller asserts its
  // line; the whole slice passes meanwhile (nothing carries over, and the
  // queue is full). An interrupt it can take (IF set) has already ended the
  // halt through its entry; with IF clear the halt simply ends and
  // execution goes on after HLT.
  if (m.cpu.I.halted) {
    if (!ws_irq_lineAsserted(m)) {
      m.cpu.ICount = 0;
      queue_full_at(m, m.cpu.I.ip);
      return start;
    }
    m.cpu.I.halted = 0;
  }
  m.cpu.zeroCostSteps = 0;
  m.cpu.parkedCycles = 0;
  // The machine may have loaded a state or rebuilt its bank table since the
  // last slice.
  nec_refreshCodeWindow(m);
  // The slice starts where the last one cut a straight run short: the run
  // from here is looked up.
  if (m.cpu.runCut) [[unlikely]] {
    m.cpu.runCut = false;
    m.cpu.fastLimit = 0;
  }
  const uint8_t* pc = code_at(m, m.cpu.I.ip);
  const bool tracing = m.cpu.traceFile && nec_trace_in_range(m);
  for (;;) {
    if (m.cpu.I.TF || tracing || m.cpu.interruptShadow) [[unlikely]] {
      // The single-step trap follows every instruction that began with TF
      // set (so not the POPF or IRET that set it), with the next IP pushed.
      do {
        if (tracing) {
          m.cpu.I.ip = ip_of(m, pc);
          nec_trace_instruction(m);
        }
        const bool trap = m.cpu.I.TF;
        pc = careful_step(m, pc);
        // An instruction put off to the next slice has not run yet.
        if (trap && !m.cpu.deferred) [[unlikely]] {
          m.cpu.ICount -= cycles::SINGLE_STEP_TRAP;
          pc = raise_interrupt(m, pc, SINGLE_STEP_VECTOR);
        }
      } while (m.cpu.ICount > 0);
    } else {
      do {
        pc = fast_step(m, pc);
      } while (m.cpu.ICount > 0);
    }
    if (m.cpu.parkedCycles == 0) break;
    m.cpu.ICount += m.cpu.parkedCycles;
    m.cpu.parkedCycles = 0;
    if (m.cpu.ICount <= 0) break;
  }
  if (m.cpu.deferred) [[unlikely]] {
    m.cpu.ICount += m.cpu.deferredCycles;
    m.cpu.deferredCycles = 0;
    m.cpu.deferred = false;
  }
  m.cpu.I.ip = ip_of(m, pc);
  return start - m.cpu.ICount;
}

bool nec_repeat_pending(Machine& m) { return m.cpu.repeatResumes != 0; }

void nec_drop_cycle_carry(Machine& m) {
  m.cpu.ICount = 0;
  queue_full_at(m, m.cpu.I.ip);
  forget_previous_instruction(m);
}

// The ids name the general and the segment registers in the instruction
// set's own order, so each group maps straight onto its array.
static_assert(NEC_DI - NEC_AX == DI - AX && NEC_DS - NEC_ES == DS - ES);
namespace {
constexpr bool is_word_register_id(int id) { return id >= NEC_AX && id <= NEC_DI; }
constexpr bool is_segment_register_id(int id) { return id >= NEC_ES && id <= NEC_DS; }
}  // namespace

void nec_set_reg(Machine& m, int id, int value) {
  const uint16_t v = static_cast<uint16_t>(value);
  if (is_word_register_id(id)) {
    m.cpu.I.regs[id - NEC_AX] = v;
    return;
  }
  switch (id) {
    case NEC_IP:
      m.cpu.I.ip = v;
      m.cpu.repeatResumes = 0;
      refill_queue_at(m, v);
      forget_previous_instruction(m);
      break;
    case NEC_FLAGS:
      unpack_flags(m, v);
      // A flags write that sets IF takes a pending interrupt at once (once
      // there is a machine to hold one).
      ws_int_check(m);
      break;
    case NEC_CS:
      set_cs(m, v);
      break;
    case NEC_ES:
    case NEC_SS:
    case NEC_DS:
      set_data_segment(m, id - NEC_ES, v);
      break;
    case NEC_VECTOR:
      m.cpu.I.further[0] = static_cast<uint32_t>(value);
      break;
    default: break;
  }
}

int nec_get_reg(Machine& m, int id) {
  if (is_word_register_id(id)) return m.cpu.I.regs[id - NEC_AX];
  if (is_segment_register_id(id)) return m.cpu.I.sregs[id - NEC_ES];
  switch (id) {
    case NEC_IP:
      return m.cpu.I.ip;
    case NEC_FLAGS:
      return pack_flags(m);
    case NEC_VECTOR:
      return static_cast<int>(m.cpu.I.further[0]);
    default: return 0;
  }
}
