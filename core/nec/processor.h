// The processor's state, one per machine: the register block and what the
// run loop keeps between instructions and between slices. Only data lives
// here; the code that works on it takes the machine by reference.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>

// The byte view of the general registers relies on the host storing the low
// byte of a 16-bit value first, as the emulated processor does.
static_assert(std::endian::native == std::endian::little,
              "the register block's byte view needs a little-endian host");

// Index of each 16-bit register in the order of the instruction set's 3-bit
// register field.
enum WordReg : int { AX, CX, DX, BX, SP, BP, SI, DI };
// Byte indices into the general registers seen as sixteen little-endian bytes.
enum ByteReg : int { AL = 0, AH = 1, CL = 2, CH = 3, DL = 4, DH = 5, BL = 6, BH = 7 };
// Segment registers in the order of the 2-bit segment field.
enum SegReg : int { ES, CS, SS, DS };

// The register block with its lazily held flags. Flags are only ever
// assembled into, or loaded from, a flags word through pack_flags and
// unpack_flags (registers.h).
struct NecRegisters {
  char tag[4];
  uint16_t regs[8];   // AX CX DX BX SP BP SI DI
  uint16_t sregs[4];  // ES CS SS DS
  uint16_t ip;
  // SF, ZF and PF together, as the last result sign-extended to 64 bits
  // leaves them (registers.h): SF is bit 63, ZF the low 16 bits being 0, PF
  // the parity of the low byte taken with byte 4.
  int64_t szp_value;
  // AF and OF together, as the carries of the last addition or subtraction
  // leave them (registers.h): AF is bit 4, OF bit 15 XOR bit 16.
  uint32_t carry_vector;
  uint32_t reserved_flags;
  uint32_t carry_value;     // CF: always exactly 0 or 1
  uint8_t TF, IF, DF, MF;
  uint32_t further[4];  // the first is written by nec_set_reg id 15; no instruction uses them
  // The multiplier's own overflow bit: the last MUL/IMUL's CF/OF, which an
  // 8-bit DIV and the divide errors of 8-bit DIV/IDIV and AAM hand back as
  // CF and OF, whatever instructions ran in between.
  uint8_t mul_overflow;
  // HLT: no instruction runs until an interrupt is requested.
  uint8_t halted;
  uint8_t reserved[2];
};

// The prefetch queue as far as it shows in time (fetch.h). Word k after the
// refill point arrives 2k cycles after it. Kept as one number, so that the
// run loop's check is a subtraction: the value of the cycle count by which
// the word holding ip has arrived is origin - (ip & ~1) (origin: the cycle
// count at the refill, plus the refill point's even address).
//
// While the machine runs, origin and the instruction starts below also hold
// the low 32 bits of codeBase (an even number), all modulo 2^32, so that the
// run loop takes them from the code pointer itself, without working out IP:
// origin - (pc & ~1) is then the arrival. They follow codeBase when it moves;
// a state holds them without it.
struct NecFetch {
  uint32_t origin;
};

// Where the last two instructions started, for the address interlock
// (address_interlock.h).
struct NecDecode {
  uint32_t previous;  // IP of the instruction before this one, or NO_INSTRUCTION
  uint32_t current;   // IP of this one
};
inline constexpr uint32_t NO_INSTRUCTION = 0x10000;

// More than the longest prefixed instruction: what the bounce buffer holds
// of an instruction that is not read straight from the code window
// (memory_access.h).
inline constexpr uint32_t CODE_BYTES_AHEAD = 32;

// A straight run (straight_run.h): instructions in the cartridge image along
// one path, each with a fixed cost, so that what the prefetch queue makes
// them wait depends only on how far the queue is ahead when the first one
// starts (0 to 16 cycles: the slack).
inline constexpr uint32_t QUEUE_SLACK_STATES = 17;
// A check point: a conditional jump or a return on the run's path, which
// the run follows only while it goes where it went when the run was learnt.
struct NecRunCheck {
  const uint8_t* at;    // the instruction
  bool fallsThrough;    // leaving the path here means not jumping (it jumped then)
  bool afterTransfer;   // the instruction before it moved control
  // By the slack at the run's first instruction: the queue's waits from
  // there up to this instruction's start, and the slack there (clamped).
  int16_t stallThrough[QUEUE_SLACK_STATES];
  uint8_t slackBefore[QUEUE_SLACK_STATES];
};
inline constexpr uint32_t STRAIGHT_RUN_CHECKS = 4;
// Where a run, or its first instructions, ends.
struct NecRunEnd {
  const uint8_t* at;    // where the path goes on; null: no such end
  const uint8_t* last;  // the last instruction
  int32_t cycles;       // the instructions' own cost, waits aside
  uint8_t instructions; // how many
  bool lastTransfers;   // the last one moved control
  // By the slack at the first instruction: the queue's waits over the
  // instructions, and the slack at the end (before it is clamped).
  int16_t stall[QUEUE_SLACK_STATES];
  int16_t exitSlack[QUEUE_SLACK_STATES];
};
inline constexpr uint32_t STRAIGHT_RUN_CUTS = 10;
// One instruction of a run as the run calls it (run_step.h): its threaded
// form, which runs it and goes on with the next step's, and where it starts.
struct NecRunStep;
struct Machine;
using NecRunStepFunction = const uint8_t*(Machine& m, const NecRunStep* step);
struct NecRunStep {
  NecRunStepFunction* call;
  const uint8_t* start;
};
// At most this many instructions make one run (its costs are learnt in a
// local array).
inline constexpr uint32_t STRAIGHT_RUN_MOST = 64;
// Whole cache lines.
struct alignas(64) NecStraightRun {
  const uint8_t* start;    // where it is looked up; null: the slot is free
  const uint8_t* first;    // its first instruction: start, or the one after start's
  const uint8_t* lowest;   // the lowest and highest instruction starts
  const uint8_t* highest;  // (jumps may go either way)
  uint8_t instructions;    // 0: no run starts at start
  NecRunEnd whole;
  // Evenly spread over the run, for a slice that ends inside it.
  NecRunEnd cuts[STRAIGHT_RUN_CUTS];
  NecRunCheck checks[STRAIGHT_RUN_CHECKS];
  // Its instructions, and after the last an end that returns where the
  // path goes on (a cut puts one in for the time it runs).
  NecRunStep steps[STRAIGHT_RUN_MOST + 1];
};
inline constexpr uint32_t STRAIGHT_RUN_SLOTS = 1024;

struct NecProcessor {
  NecRegisters I;
  // Cycles left in the current slice; below 0 when the last instruction ran
  // past its end, and the next slice starts that much shorter.
  int32_t ICount;
  NecFetch fetch;
  NecDecode decode;
  // Set while a repeated string instruction that a slice end cut short waits
  // to go on: its start-up cost is then not charged again.
  uint8_t repeatResumes;
  // Set by an instruction that opens the interrupt shadow (interrupt_shadow.h):
  // the run loop offers a pending interrupt after the next instruction, and
  // nec_int refuses the machine's offers meanwhile.
  uint8_t interruptShadow;
  int32_t no_interrupt;  // once set, the idle-loop shortcuts stay off until reset

  // The last memory operand (modrm.h).
  uint32_t EA;           // its linear address, not masked
  uint16_t EO;           // its offset within the segment
  uint16_t E16;          // the displacement of the last mode-2 operand
  uint8_t seg_prefix;    // non-zero while a segment override applies
  uint32_t prefix_base;  // the overriding segment's base
  // The base a memory operand whose default segment is SS ([BP...]) or DS
  // (any other) uses: that segment's, or the override's while one applies
  // (modrm.h). Kept worked out so that forming an address is one load, not
  // a test of the override and a shift of the segment register. Only a
  // memo of the fields above and the segment registers, rebuilt whenever
  // they change (a loaded state included): no state.
  uint32_t operandBase[2];
  // The same for the stack and for a string instruction's destination,
  // which no override moves: SS's and ES's bases. And the step of a string
  // instruction's byte element by DF: 1, or -1 as 0xFFFF (registers.h).
  uint32_t stackBase;
  uint32_t stringDestinationBase;
  uint16_t stringStep;

  // The run loop has a fast form that checks nothing between instructions
  // and a careful one that single-steps (TF) and traces; an instruction that
  // sets TF parks the rest of the slice's cycles here and ends the fast loop.
  int32_t parkedCycles;
  // Steps in this slice that cost nothing (LOCK, prefixes past the chain
  // limit); see zero_cost_step.
  int32_t zeroCostSteps;
  // How deep the running chain of prefixes is (prefix.h).
  int32_t prefixDepth;
  // The cycles of the slice left to an instruction put off to the next one,
  // given back to ICount when the slice ends (port_access.h).
  int32_t deferredCycles;
  bool deferred;

  // The code segment as the run loop reads it (memory_access.h): the host
  // address of CS:0000 (codeBase) and the pointer from which on the next
  // instruction goes through the bounce buffer (windowLimit). The run loop
  // checks against fastLimit, which is windowLimit or, when the next
  // instruction is to be looked at first (after a transfer of control or a
  // straight run), 0.
  uintptr_t codeBase;
  uintptr_t fastLimit;
  uintptr_t windowLimit;
  // A slice ended inside a straight run: the next looks for one where it
  // starts.
  bool runCut;
  // Set by a check point of a run that went elsewhere than the run's path
  // (run_step.h): the step, and the cycle count before it. Only a memo
  // while a run runs: no state.
  const NecRunStep* runLeftAt;
  int32_t runLeftBefore;
  // The step running, kept by a step whose instruction may call out (a
  // store elsewhere than plain RAM, say), so that only that path needs a
  // stack frame: a memo, no state.
  const NecRunStep* runStep;
  // The last place looked up where no run starts (a short loop's head,
  // met again at once).
  const uint8_t* noRunAt;
  // The host address of CS:0000 when the segment's first bytes lie in one
  // host block, else null; instructions starting below IP windowFastEnd have
  // all their bytes in that block.
  const uint8_t* codeWindow;
  uint32_t windowFastEnd;
  // What the window was last worked out from: CS and the bank pointers of
  // its bank and the next (null: nothing worked out since reset).
  uint16_t windowSegment;
  const uint8_t* windowBanks[2];
  // The bytes of an instruction that is not read straight from the window,
  // from its first or second byte (whichever keeps codeBase even).
  uint8_t bounceBuffer[CODE_BYTES_AHEAD + 1];

  // The instruction trace (trace.h): where its lines go (null: off) and the
  // range of completed frames it covers.
  std::FILE* traceFile;
  int traceFirst;
  int traceLast;

  // The straight runs met so far, by the host address they are looked up
  // at (straight_run.h). Only a memo of what the image's bytes say: no
  // state.
  NecStraightRun straightRuns[STRAIGHT_RUN_SLOTS];
};
