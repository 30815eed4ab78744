// The processor's global state, the run loop, interrupt entry and the
// register access the machine uses.
#include <cstring>

#include "core/nec/address_interlock.h"
#include "core/nec/interrupt_shadow.h"
#include "core/nec/memory_access.h"
#include "core/nec/modrm.h"
#include "core/nec/nec.h"
#include "core/nec/opcode_table.h"
#include "core/nec/port_access.h"
#include "core/nec/registers.h"
#include "core/nec/trace.h"
#include "core/ws/scanline.h"

NecRegisters I;
int32_t nec_ICount;
NecFetch nec_fetch;
uint8_t nec_repeatResumes;
uint8_t nec_interruptShadow;
int32_t no_interrupt;
uint8_t parity_table[256];
int32_t nec_zeroCostSteps;
int32_t nec_parkedCycles;
int32_t nec_prefixDepth;
int32_t nec_deferredCycles;
bool nec_deferred;
uintptr_t nec_codeBase;
uintptr_t nec_fastLimit;

namespace {

constexpr uint16_t RESET_CS = 0xFFFF;
constexpr int SINGLE_STEP_VECTOR = 1;

// The entry sequence itself; what it costs is charged by whoever raised the
// interrupt. A repeated string instruction it interrupts starts afresh when
// the handler returns to it. The vector is read early in the entry's forty
// or so cycles, and the queue is full of the handler's code by its end (a
// handler of five three-byte and one-byte instructions runs them at one
// cycle each).
void interrupt_entry(uint32_t vector) {
  push(pack_flags());
  I.TF = 0;
  I.IF = 0;
  I.halted = 0;
  const uint16_t ip = read_word(vector);
  const uint16_t cs = read_word(vector + 2);
  push(I.sregs[CS]);
  push(I.ip);
  nec_repeatResumes = 0;
  set_cs(cs);
  I.ip = ip;
  queue_full_at(ip);
  forget_previous_instruction();
}

// The bytes of an instruction that is not read straight from the window.
uint8_t bounceBuffer[CODE_BYTES_AHEAD];
// The host address of CS:0000 when the segment's first bytes lie in one host
// block, else null; instructions starting below IP windowFastEnd have all
// their bytes in that block.
const uint8_t* codeWindow;
uint32_t windowFastEnd;

// One instruction: the opcode byte at pc once the queue has it, then its
// handler.
inline const uint8_t* step(const uint8_t* pc) {
  if (!in_fast_window(pc)) [[unlikely]] pc = nec_codeAhead(pc);
  const uint16_t ip = ip_of(pc);
  wait_for_fetch(ip);
  note_instruction_start(ip);
  const uint8_t op = *pc;
  return nec_instruction[op](pc + 1);
}

// One instruction on the careful path, which also ends an interrupt shadow:
// once the instruction in it has run, a pending interrupt is taken, unless
// that instruction opened a shadow of its own.
inline const uint8_t* careful_step(const uint8_t* pc) {
  const uint8_t shadow = nec_interruptShadow;
  nec_interruptShadow = 0;
  pc = step(pc);
  if (shadow && !nec_interruptShadow) pc = call_out(pc, [] { ws_int_check(); });
  return pc;
}

}  // namespace

const uint8_t* nec_codeAhead(const uint8_t* pc) {
  const uint16_t ip = ip_of(pc);
  if (codeWindow && ip < windowFastEnd) {
    nec_codeBase = reinterpret_cast<uintptr_t>(codeWindow);
    nec_fastLimit = nec_codeBase + windowFastEnd;
    return codeWindow + ip;
  }
  // Near the end of the window (or with none): the next bytes at CS:IP,
  // wrapping at 16 bits, each read through the bank table. IP stays
  // pc - nec_codeBase for the pointers the instruction computes from it.
  const uint32_t base = seg_base(CS);
  for (uint32_t i = 0; i < CODE_BYTES_AHEAD; ++i) {
    bounceBuffer[i] = read_byte(base + static_cast<uint16_t>(ip + i));
  }
  nec_codeBase = reinterpret_cast<uintptr_t>(bounceBuffer) - ip;
  // The next instruction is looked at again, whether it lies in the buffer
  // or not.
  nec_fastLimit = 0;
  return bounceBuffer;
}

namespace {

// How many bytes from CS:0000 on lie in one host block: the rest of the bank
// the segment starts in, or the whole segment when it runs on into the next
// bank and the two are banks of the image mapped back to back (the linear
// banks usually are).
uint32_t contiguous_code_bytes(uint32_t bank, uint32_t offset) {
  const uint32_t inFirstBank = 0x10000 - offset;
  constexpr uint32_t FIRST_IMAGE_BANK = 2;
  if (offset == 0 || bank < FIRST_IMAGE_BANK || bank + 1 > 15 || !ws_RomAddr) return inFirstBank;
  const auto image = reinterpret_cast<uintptr_t>(ws_RomAddr);
  const auto lo = reinterpret_cast<uintptr_t>(pWsRomMap[bank]);
  const auto hi = reinterpret_cast<uintptr_t>(pWsRomMap[bank + 1]);
  if (hi != lo + 0x10000 || lo < image || hi + 0x10000 > image + ws_RomSize) return inFirstBank;
  return 0x10000;
}

}  // namespace

void nec_refreshCodeWindow() {
  const uint32_t base = seg_base(CS);
  const uint32_t bank = base >> 16;
  const uint32_t offset = base & 0xFFFF;
  const uint32_t bytes = pWsRomMap[bank] ? contiguous_code_bytes(bank, offset) : 0;
  if (bytes > CODE_BYTES_AHEAD) {
    codeWindow = pWsRomMap[bank] + offset;
    windowFastEnd = bytes - CODE_BYTES_AHEAD;
    nec_codeBase = reinterpret_cast<uintptr_t>(codeWindow);
    nec_fastLimit = nec_codeBase + windowFastEnd;
  } else {
    // Every instruction goes through the bounce buffer; code_at() pointers
    // are plain IP values until then.
    codeWindow = nullptr;
    windowFastEnd = 0;
    nec_codeBase = 0;
    nec_fastLimit = 0;
  }
}

void write_word_bytes(uint32_t a, uint16_t v) {
  write_byte(a, static_cast<uint8_t>(v));
  write_byte(a + 1, static_cast<uint8_t>(v >> 8));
}

void nec_codeBanksChanged() { nec_refreshCodeWindow(); }

void nec_interrupt(int number) {
  if (number == -1) return;
  interrupt_entry(static_cast<uint32_t>(number & 0xFF) * 4);
}

int nec_int(int vector_address) {
  if (!I.IF || nec_interruptShadow) return 0;
  nec_ICount -= cycles::HARDWARE_INTERRUPT;
  interrupt_entry(static_cast<uint32_t>(vector_address));
  return 1;
}

void nec_reset(void*) {
  std::memset(&I, 0, sizeof I);
  std::memcpy(I.tag, "CPU", 4);
  I.sregs[CS] = RESET_CS;
  nec_refreshCodeWindow();
  I.MF = 1;
  // ZF and PF read clear after reset.
  I.zero_value = 1;
  I.parity_value = 1;
  no_interrupt = 0;
  nec_ICount = 0;
  nec_repeatResumes = 0;
  nec_interruptShadow = 0;
  refill_queue_at(I.ip);
  forget_previous_instruction();
  for (int n = 0; n < 256; ++n) {
    parity_table[n] = (std::popcount(static_cast<unsigned>(n)) & 1) ? 0 : 1;
  }
  nec_fill_modrm_tables();
}

// The slice's cycles are added to what the last one left: an instruction
// that ran past the end of the last slice has already spent part of this
// one, and one that ran past it entirely leaves this slice nothing to run.
int nec_execute(int cycles) {
  nec_ICount += cycles;
  nec_fetch.origin += cycles;
  const int32_t start = nec_ICount;
  if (nec_ICount <= 0) return 0;
  // After HLT the processor idles until the interrupt controller asserts its
  // line; the whole slice passes meanwhile (nothing carries over, and the
  // queue is full). An interrupt it can take (IF set) has already ended the
  // halt through its entry; with IF clear the halt simply ends and
  // execution goes on after HLT.
  if (I.halted) {
    if (!pWS || !ws_irq_lineAsserted()) {
      nec_ICount = 0;
      queue_full_at(I.ip);
      return start;
    }
    I.halted = 0;
  }
  nec_zeroCostSteps = 0;
  nec_parkedCycles = 0;
  // The machine may have loaded a state or rebuilt its bank table since the
  // last slice.
  nec_refreshCodeWindow();
  const uint8_t* pc = code_at(I.ip);
  const bool tracing = nec_traceFile && nec_trace_in_range();
  for (;;) {
    if (I.TF || tracing || nec_interruptShadow) [[unlikely]] {
      // The single-step trap follows every instruction that began with TF
      // set (so not the POPF or IRET that set it), with the next IP pushed.
      do {
        if (tracing) {
          I.ip = ip_of(pc);
          nec_trace_instruction();
        }
        const bool trap = I.TF;
        pc = careful_step(pc);
        // An instruction put off to the next slice has not run yet.
        if (trap && !nec_deferred) [[unlikely]] {
          nec_ICount -= cycles::SINGLE_STEP_TRAP;
          pc = raise_interrupt(pc, SINGLE_STEP_VECTOR);
        }
      } while (nec_ICount > 0);
    } else {
      do {
        pc = step(pc);
      } while (nec_ICount > 0);
    }
    if (nec_parkedCycles == 0) break;
    nec_ICount += nec_parkedCycles;
    nec_parkedCycles = 0;
    if (nec_ICount <= 0) break;
  }
  if (nec_deferred) [[unlikely]] {
    nec_ICount += nec_deferredCycles;
    nec_deferredCycles = 0;
    nec_deferred = false;
  }
  I.ip = ip_of(pc);
  return start - nec_ICount;
}

int nec_cycles_left() { return nec_ICount; }
void nec_stall(int cycles) { nec_ICount -= cycles; }
bool nec_repeat_pending() { return nec_repeatResumes != 0; }

void nec_drop_cycle_carry() {
  nec_ICount = 0;
  queue_full_at(I.ip);
  forget_previous_instruction();
}

void nec_set_reg(int id, int value) {
  const uint16_t v = static_cast<uint16_t>(value);
  switch (id) {
    case NEC_IP:
      I.ip = v;
      nec_repeatResumes = 0;
      refill_queue_at(v);
      forget_previous_instruction();
      break;
    case NEC_AX: I.regs[AX] = v; break;
    case NEC_CX: I.regs[CX] = v; break;
    case NEC_DX: I.regs[DX] = v; break;
    case NEC_BX: I.regs[BX] = v; break;
    case NEC_SP: I.regs[SP] = v; break;
    case NEC_BP: I.regs[BP] = v; break;
    case NEC_SI: I.regs[SI] = v; break;
    case NEC_DI: I.regs[DI] = v; break;
    case NEC_FLAGS:
      unpack_flags(v);
      // A flags write that sets IF takes a pending interrupt at once (once
      // there is a machine to hold one).
      if (pWS) ws_int_check();
      break;
    case NEC_ES: I.sregs[ES] = v; break;
    case NEC_CS: set_cs(v); break;
    case NEC_SS: I.sregs[SS] = v; break;
    case NEC_DS: I.sregs[DS] = v; break;
    case NEC_VECTOR: I.further[0] = static_cast<uint32_t>(value); break;
    default: break;
  }
}

int nec_get_reg(int id) {
  switch (id) {
    case NEC_IP: return I.ip;
    case NEC_AX: return I.regs[AX];
    case NEC_CX: return I.regs[CX];
    case NEC_DX: return I.regs[DX];
    case NEC_BX: return I.regs[BX];
    case NEC_SP: return I.regs[SP];
    case NEC_BP: return I.regs[BP];
    case NEC_SI: return I.regs[SI];
    case NEC_DI: return I.regs[DI];
    case NEC_FLAGS: return pack_flags();
    case NEC_ES: return I.sregs[ES];
    case NEC_CS: return I.sregs[CS];
    case NEC_SS: return I.sregs[SS];
    case NEC_DS: return I.sregs[DS];
    case NEC_VECTOR: return static_cast<int>(I.further[0]);
    default: return 0;
  }
}
