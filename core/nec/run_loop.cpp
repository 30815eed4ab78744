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
#include "core/nec/run_step.h"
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

// Learns the run looked up at pc (in the window and the image, with an
// instruction there that can head one) by running its path one instruction
// at a time, noting each: up to an instruction that cannot be part of it,
// one the path has been to, the window's or the image's end, or the check
// point past the most a run holds. When the slice ends first, the next look
// learns it again.
[[gnu::noinline]] const uint8_t* learn_straight_run(Machine& m, NecStraightRun& run,
                                                   const uint8_t* pc) {
  run.start = nullptr;
  // The first instruction's address interlock depends on whatever ran
  // before it: such a one runs on its own and the run begins after it,
  // where each instruction's predecessor is fixed.
  const uint32_t skipped = straight_instruction(pc[0], pc[1]).addressRegister ? 1 : 0;
  // Every instruction starts inside the window below windowLimit, so that
  // all its bytes lie in the window, and as far before the image's end.
  const auto window = reinterpret_cast<const uint8_t*>(m.cpu.codeWindow);
  const auto windowLimit = reinterpret_cast<const uint8_t*>(m.cpu.windowLimit);
  const uint8_t* const imageLimit = m.romAddr + m.romSize - CODE_BYTES_AHEAD;
  const uint8_t* const limit = windowLimit < imageLimit ? windowLimit : imageLimit;
  // One more for the skipped first instruction.
  const uint8_t* starts[STRAIGHT_RUN_MOST + 1];
  StraightPath path;
  uint32_t n = 0;
  uint32_t checks = 0;
  // A bit for each start's low six address bits: most instructions are
  // told apart from all before them by it alone.
  uint64_t startBits = 0;
  const auto seen = [&](const uint8_t* q) {
    if (((startBits >> (code_address(q) & 63)) & 1) == 0) return false;
    for (uint32_t i = 0; i < n; ++i) {
      if (starts[i] == q) return true;
    }
    return false;
  };
  const uint8_t* p = pc;
  while (n < STRAIGHT_RUN_MOST + skipped && p >= window && p < limit && !seen(p)) {
    const StraightInstruction i = straight_instruction(p[0], p[1]);
    const bool check = i.kind == StraightKind::Conditional || i.kind == StraightKind::Return;
    if (i.length == 0 || (check && checks == STRAIGHT_RUN_CHECKS)) break;
    note_instruction_start(m, p);
    wait_for_fetch(m, p, m.cpu.ICount);
    const int32_t before = m.cpu.ICount;
    const uint8_t* const next = nec_instruction[*p](m, p + 1);
    const uint8_t* const after = p + i.length;
    // A handler that reads its instruction otherwise than the run's decoder
    // leaves the run out for good.
    const bool expected = i.kind == StraightKind::Return ||
                          (i.kind == StraightKind::Conditional
                               ? next == after || next == after + static_cast<int8_t>(p[1])
                               : next == straight_next(p));
    if (!expected) [[unlikely]] {
      run.start = pc;
      run.instructions = 0;
      return next;
    }
    if (n >= skipped) {
      const uint32_t k = n - skipped;
      path.starts[k] = p;
      path.costs[k] = before - m.cpu.ICount;
      // A conditional jump not taken moves nothing.
      path.transfers[k] = i.kind != StraightKind::Plain &&
                          (i.kind != StraightKind::Conditional || next != after);
      path.checks[k] = check;
      if (check) ++checks;
    }
    starts[n++] = p;
    startBits |= uint64_t{1} << (code_address(p) & 63);
    p = next;
    if (m.cpu.ICount <= 0) return p;
  }
  run.start = pc;
  run.first = pc + (skipped ? straight_instruction(pc[0], pc[1]).length : 0);
  path.instructions = n - skipped;
  path.end = p;
  if (n < STRAIGHT_RUN_LEAST + skipped) {
    run.instructions = 0;
    return p;
  }
  settle_straight_run(run, path);
  return p;
}

// A check point went elsewhere than the run's path: everything is put as
// one instruction at a time would have left it after the check point (next:
// where it went, before: the cycle count before it, stall: the waits
// charged up front, slack: at the run's first instruction). The waits past
// it are given back; a jump it took has refilled the queue at a cycle count
// short by as much; one it did not take leaves the refill point as it was
// before it.
[[gnu::noinline]] const uint8_t* leave_straight_run(Machine& m, const NecRunCheck& check,
                                                   const uint8_t* next, int32_t before,
                                                   int32_t stall, uint32_t slack) {
  const int32_t giveBack = stall - check.stallThrough[slack];
  m.cpu.ICount += giveBack;
  if (check.afterTransfer) m.cpu.decode.previous = NO_INSTRUCTION + code_base_low(m);
  if (check.fallsThrough) {
    m.cpu.fetch.origin = static_cast<uint32_t>(before + giveBack + check.slackBefore[slack]) +
                         (code_address(check.at) & ~uint32_t{1});
    m.cpu.decode.current = code_address(check.at);
  } else {
    m.cpu.fetch.origin += static_cast<uint32_t>(giveBack);
  }
  return next;
}

// A check point went elsewhere than the run's path (m.cpu.runLeftAt), to
// pc: the run ends after it, as leave_straight_run puts it.
[[gnu::noinline]] const uint8_t* leave_at_check_point(Machine& m, const NecStraightRun& run,
                                                     const NecRunEnd& end, const uint8_t* pc,
                                                     uint32_t slack) {
  const NecRunStep* const leftAt = m.cpu.runLeftAt;
  // The one before the check point, as one instruction at a time notes it.
  if (leftAt != run.steps) m.cpu.decode.previous = code_address(leftAt[-1].start);
  const NecRunCheck* check = run.checks;
  while (check->at != leftAt->start) ++check;
  return leave_straight_run(m, *check, pc, m.cpu.runLeftBefore, end.stall[slack], slack);
}

// After the run's instructions up to end, from entry slack slack: the
// queue's refill point and the noted starts as one instruction at a time
// leaves them.
inline const uint8_t* after_straight_run(Machine& m, const NecRunEnd& end, uint32_t slack) {
  // The next instruction notes this as the one before it.
  m.cpu.decode.previous = code_address(end.last);
  m.cpu.decode.current =
      end.lastTransfers ? NO_INSTRUCTION + code_base_low(m) : code_address(end.last);
  m.cpu.fetch.origin = static_cast<uint32_t>(m.cpu.ICount) +
                       static_cast<uint32_t>(end.exitSlack[slack]) +
                       (code_address(end.at) & ~uint32_t{1});
  return end.at;
}

// The run's instructions from pc up to end, back to back, with the queue's
// waits up to there already charged (left: the cycle count then, stall: the
// waits after the first instruction's) and slack the slack at pc: to end,
// or to just after a check point that left the path. The steps run from
// the first to end's, which for a cut is an end put in for the time.
inline const uint8_t* run_back_to_back(Machine& m, NecStraightRun& run, const NecRunEnd& end,
                                       const uint8_t* pc, int32_t left, uint32_t slack) {
  m.cpu.ICount = left;
  m.cpu.decode.previous = m.cpu.decode.current;
  m.cpu.runLeftAt = nullptr;
  NecRunStep& stop = run.steps[end.instructions];
  NecRunStepFunction* const goesOn = stop.call;
  stop.call = end_of_run;
  pc = run.steps[0].call(m, run.steps);
  stop.call = goesOn;
  if (m.cpu.runLeftAt) [[unlikely]] return leave_at_check_point(m, run, end, pc, slack);
  assert(pc == end.at);
  assert(m.cpu.ICount == left - end.cycles);
  return after_straight_run(m, end, slack);
}

// The slack at the instruction at pc, the queue's lead over the cycle count
// (processor.h).
inline int32_t slack_at(const Machine& m, const uint8_t* pc) {
  return static_cast<int32_t>(m.cpu.fetch.origin - (code_address(pc) & ~uint32_t{1})) -
         m.cpu.ICount;
}

// The slack at a run's first instruction as its tables take it (0 to 16):
// one below 0 is a wait for the opcode's word (stall), one above 16 a
// queue that ran full.
inline uint32_t table_slack(int32_t slack, int32_t& stall) {
  stall = 0;
  if (static_cast<uint32_t>(slack) > FULL_QUEUE_CYCLES) [[unlikely]] {
    if (slack < 0) {
      stall = -slack;
      return 0;
    }
    return FULL_QUEUE_CYCLES;
  }
  return static_cast<uint32_t>(slack);
}

// Whether a whole pass of the run from slack entry fits in the slice with
// the cycle count at count: the count once the waits are charged, or 0
// when it does not fit; entry becomes the slack as the tables take it.
inline int32_t pass_fits(const NecRunEnd& whole, int32_t count, uint32_t& entry) {
  int32_t stall;
  entry = table_slack(static_cast<int32_t>(entry), stall);
  const int32_t left = count - stall - whole.stall[entry];
  return left - whole.cycles > 0 ? left : 0;
}

// A run that ends where it starts (a loop), pass after pass while a whole
// pass fits in the slice. Each pass starts with the slack the last one left
// (its exit slack, which is what the queue's refill point would give), so
// the refill point and the noted starts are written once, after the last
// pass; meanwhile only the instruction before the first is noted, which a
// check point there would need on leaving. The pass that does not fit is
// left to straight_run.
inline const uint8_t* straight_loop(Machine& m, NecStraightRun& run, const uint8_t* pc) {
  const NecRunEnd& whole = run.whole;
  auto entry = static_cast<uint32_t>(slack_at(m, pc));
  int32_t left = pass_fits(whole, m.cpu.ICount, entry);
  if (left == 0) return pc;
  const uint32_t beforeTop =
      whole.lastTransfers ? NO_INSTRUCTION + code_base_low(m) : code_address(whole.last);
  m.cpu.decode.previous = m.cpu.decode.current;
  m.cpu.runLeftAt = nullptr;
  for (;;) {
    m.cpu.ICount = left;
    pc = run.steps[0].call(m, run.steps);
    if (m.cpu.runLeftAt) [[unlikely]] return leave_at_check_point(m, run, whole, pc, entry);
    assert(pc == whole.at);
    uint32_t next = static_cast<uint32_t>(whole.exitSlack[entry]);
    const int32_t nextLeft = pass_fits(whole, m.cpu.ICount, next);
    if (nextLeft == 0) break;
    entry = next;
    left = nextLeft;
    m.cpu.decode.previous = beforeTop;
  }
  return after_straight_run(m, whole, entry);
}

// A learnt run at pc, whose instructions all lie in the window: all of it
// when it ends before the slice does, else as much of it as a cut allows
// and the rest one instruction at a time up to the slice's end (the next
// slice looks for a run where this one stopped). Where a check point
// leaves the path, the run ends after it.
inline const uint8_t* straight_run(Machine& m, NecStraightRun& run, const uint8_t* pc) {
  const int32_t count = m.cpu.ICount;
  int32_t stall;
  const uint32_t entry = table_slack(slack_at(m, pc), stall);
  const int32_t left = count - stall - run.whole.stall[entry];
  if (left - run.whole.cycles <= 0) [[unlikely]] {
    uint32_t done = 0;
    for (uint32_t c = STRAIGHT_RUN_CUTS; c-- > 0;) {
      const NecRunEnd& cut = run.cuts[c];
      const int32_t cutLeft = count - stall - cut.stall[entry];
      if (cut.at && cutLeft - cut.cycles > 0) {
        pc = run_back_to_back(m, run, cut, pc, cutLeft, entry);
        if (pc != cut.at) return pc;
        done = cut.instructions;
        break;
      }
    }
    // Counted, not compared with the end: a run may end where it starts.
    // The run's instructions lie in the window (one that a check point sent
    // elsewhere may not).
    const uint32_t instructions = run.instructions;
    for (int32_t left = m.cpu.ICount; done < instructions && left > 0; ++done) {
      if (reinterpret_cast<uintptr_t>(pc) < m.cpu.windowLimit) [[likely]] {
        pc = run_instruction_at(m, pc, left);
      } else {
        pc = step(m, pc);
      }
      left = m.cpu.ICount;
    }
    m.cpu.runCut = done < run.instructions;
    return pc;
  }
  return run_back_to_back(m, run, run.whole, pc, left, entry);
}

// A straight run may start at pc (or at the instruction after it): runs it
// and the runs after it, or the one instruction. A run that ends where it
// starts goes on with itself at once; after one that ends at an instruction
// no run can start at, that instruction runs alone and the one after it is
// looked up, unless it moved control. Out of line: inlined, it costs the
// one-at-a-time loop a register copy an instruction.
[[gnu::noinline]] const uint8_t* straight_runs_from(Machine& m, const uint8_t* pc) {
  for (;;) {
    NecStraightRun& run = straight_run_slot(m, pc);
    // Only the image's bytes never change (RAM and the SRAM may be written
    // while a run runs): a slot holds no other address.
    if (run.start != pc) [[unlikely]] {
      const uintptr_t offset =
          reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(m.romAddr);
      if (offset >= m.romSize) break;
      if (!may_head_straight_run(straight_instruction(pc[0], pc[1]))) {
        run.start = pc;
        run.instructions = 0;
      } else {
        return learn_straight_run(m, run, pc);
      }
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
    if (run.whole.at == run.first) {
      pc = straight_loop(m, run, pc);
      if (m.cpu.ICount <= 0 || pc != run.whole.at) return pc;
    }
    do {
      pc = straight_run(m, run, pc);
      if (m.cpu.ICount <= 0 || pc != run.whole.at) return pc;
    } while (pc == run.first);
    if (reinterpret_cast<uintptr_t>(pc) >= m.cpu.windowLimit) return pc;
    if (!MAY_START_STRAIGHT_RUN[*pc]) {
      pc = step(m, pc);
      if (m.cpu.fastLimit == 0 || m.cpu.ICount <= 0 ||
          reinterpret_cast<uintptr_t>(pc) >= m.cpu.windowLimit || !MAY_START_STRAIGHT_RUN[*pc]) {
        return pc;
      }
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

// The window follows from CS, the two bank pointers and the image (which
// changes only with a reset): with none of them changed and codeBase on the
// window, working it out again would change nothing (asked at every slice
// and every far transfer).
inline bool code_window_holds(const Machine& m) {
  const uint32_t bank = m.cpu.I.sregs[CS] >> 12;
  return m.cpu.codeWindow && m.cpu.codeBase == reinterpret_cast<uintptr_t>(m.cpu.codeWindow) &&
         m.cpu.windowSegment == m.cpu.I.sregs[CS] && m.cpu.windowBanks[0] == m.romMap[bank] &&
         m.cpu.windowBanks[1] == m.romMap[(bank + 1) & 15];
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
  if (code_window_holds(m)) {
    m.cpu.fastLimit = m.cpu.codeBase + m.cpu.windowFastEnd;
    return;
  }
  const uint32_t base = seg_base(m, CS);
  const uint32_t bank = base >> 16;
  const uint32_t offset = base & 0xFFFF;
  const uint8_t* const banks[2] = {m.romMap[bank], m.romMap[(bank + 1) & 15]};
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

namespace {

// The rest of a slice from pc, in the careful loop while TF, the trace or
// an interrupt shadow asks for it, else in the fast one; an instruction
// that sets TF in the fast loop parks the slice's remaining cycles, which
// the careful loop then runs. Out of line: the usual slice needs none of
// it.
[[gnu::noinline]] const uint8_t* run_slice(Machine& m, const uint8_t* pc, bool tracing) {
  for (;;) {
    if (m.cpu.parkedCycles != 0) {
      m.cpu.ICount += m.cpu.parkedCycles;
      m.cpu.parkedCycles = 0;
    }
    if (m.cpu.ICount <= 0) break;
    if (m.cpu.I.TF || tracing || m.cpu.interruptShadow) {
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
  }
  return pc;
}

}  // namespace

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
  if (code_window_holds(m)) [[likely]] {
    m.cpu.fastLimit = m.cpu.codeBase + m.cpu.windowFastEnd;
  } else {
    nec_refreshCodeWindow(m);
  }
  // The slice starts where the last one cut a straight run short: the run
  // from here is looked up.
  if (m.cpu.runCut) [[unlikely]] {
    m.cpu.runCut = false;
    m.cpu.fastLimit = 0;
  }
  const uint8_t* pc = code_at(m, m.cpu.I.ip);
  const bool tracing = m.cpu.traceFile && nec_trace_in_range(m);
  if (m.cpu.I.TF || tracing || m.cpu.interruptShadow) [[unlikely]] {
    pc = run_slice(m, pc, tracing);
  } else {
    for (;;) {
      do {
        pc = fast_step(m, pc);
      } while (m.cpu.ICount > 0);
      if (m.cpu.parkedCycles == 0) [[likely]] break;
      // An instruction set TF, or opened an interrupt shadow (STI, POPF or
      // IRET setting IF, a load of SS): the fast loop parked the slice's
      // cycles. The instruction in a shadow runs on its own, taking a
      // pending interrupt after it; with nothing left to look at (no TF, no
      // shadow of its own) the slice goes on in the fast loop rather than
      // the careful one.
      m.cpu.ICount += m.cpu.parkedCycles;
      m.cpu.parkedCycles = 0;
      if (m.cpu.ICount <= 0) break;
      if (m.cpu.I.TF || !m.cpu.interruptShadow) [[unlikely]] {
        pc = run_slice(m, pc, false);
        break;
      }
      pc = careful_step(m, pc);
      if (m.cpu.I.TF || m.cpu.interruptShadow || m.cpu.parkedCycles != 0) [[unlikely]] {
        pc = run_slice(m, pc, false);
        break;
      }
      if (m.cpu.ICount <= 0) break;
    }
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
