// Straight runs: paths through the code in the cartridge image that the
// run loop can time as a whole.
//
// Between two instructions the run loop waits for the next opcode's word
// (fetch.h). With the slack s = arrival - cycle count at an instruction's
// start clamped to 0..16 (a wait when below, a full queue when above), the
// next instruction starts with s' = clamp(s) + c - d, where c is the
// instruction's own cost and d how far its opcode word lies past this one's;
// after a transfer of control the queue starts empty at the target (s' = 0).
// For instructions that always cost the same, with no port, and nothing
// that looks at the cycle count or the queue, the waits along a path and the
// slack after it are a function of the first slack alone: one of 17 values,
// tabled once. Such a path then runs back to back, with its waits charged
// up front, whenever it ends before the slice does; nothing else reads the
// cycle count in between (memory accesses do not look at it), so the
// machine ends up exactly as it would one instruction at a time.
//
// Near jumps and calls go to a target their bytes fix. Conditional jumps
// and returns are check points: the path is the one the run took when it
// was learnt, and where one of them goes elsewhere the run ends right
// after it, with the waits charged for the part not run given back and the
// queue's refill point set as the instruction left it, as if everything had
// run one instruction at a time.
//
// Which instructions qualify is fixed by their bytes (below): a handler
// whose cost comes to depend on anything but its bytes, the way it goes and
// the instruction before it must leave the list. The path and its costs are
// learnt the first time it runs one instruction at a time, and the tables
// are kept in the processor's slots keyed by host address, which for the
// image never changes what it holds. The run loop looks runs up where they
// pay: at the head of a loop (the target of a transfer back), after a run,
// and where a slice that cut one short left off.
#pragma once
#include <array>
#include <bit>
#include <cstdint>

#include "core/nec/address_interlock.h"
#include "core/nec/fetch.h"
#include "core/ws/machine.h"

static_assert(QUEUE_SLACK_STATES == FULL_QUEUE_CYCLES + 1);

// Fewer instructions than the least do not pay for the lookup (the most a
// run holds is STRAIGHT_RUN_MOST, processor.h).
inline constexpr uint32_t STRAIGHT_RUN_LEAST = 4;

// The ModRM byte and the displacement after it.
constexpr uint32_t straight_modrm_length(uint8_t modrm) {
  switch (modrm >> 6) {
    case 0: return (modrm & 7) == 6 ? 3 : 1;
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

// How an instruction that a run may hold goes on.
enum class StraightKind : uint8_t {
  Plain,        // to the byte after it
  Jump,         // to a target its bytes fix: JMP and CALL near
  Conditional,  // to the byte after it or to its target (a check point)
  Return,       // to where the stack says (a check point)
};

struct StraightInstruction {
  uint32_t length;       // 0: not in a run
  bool addressRegister;  // a memory operand through one address register
  StraightKind kind;
};

// The instructions whose cost their bytes alone fix (with the instruction
// before them, for the address interlock, and for a conditional jump the way
// it goes), that move control only near, reach no port, leave TF, IF and the
// interrupt shadow alone, and neither read the cycle count nor touch the
// queue. Left out among others: segment and repeat prefixes, NOP (it looks
// at the queue), segment register loads, flag loads, divides (they may
// trap), register rotates by CL (a cycle a bit), far transfers.
constexpr StraightInstruction straight_instruction(uint8_t op, uint8_t modrm) {
  const uint32_t field = (modrm >> 3) & 7;
  const bool memory = modrm < 0xC0;
  const auto with_modrm = [&](uint32_t immediate) {
    return StraightInstruction{1 + straight_modrm_length(modrm) + immediate,
                               memory && one_register_ea(modrm), StraightKind::Plain};
  };
  const auto plain = [](uint32_t length) {
    return StraightInstruction{length, false, StraightKind::Plain};
  };
  const auto moving = [](uint32_t length, StraightKind kind) {
    return StraightInstruction{length, false, kind};
  };
  constexpr StraightInstruction NONE{0, false, StraightKind::Plain};
  if (op < 0x40) {
    switch (op & 7) {
      case 0: case 1: case 2: case 3: return with_modrm(0);  // ALU r/m, r and r, r/m
      case 4: return plain(2);                               // ALU AL, imm8
      case 5: return plain(3);                               // ALU AX, imm16
      default: return NONE;  // segment pushes and pops, prefixes, decimal adjusts
    }
  }
  if (op < 0x60) return plain(1);  // INC, DEC, PUSH, POP of a word register
  if (op >= 0xB0 && op <= 0xBF) return plain(op < 0xB8 ? 2 : 3);  // MOV r, imm
  // The conditional jumps, and LOOPNE, LOOPE, LOOP and JCXZ: one to the
  // byte after it would go there either way, at different costs, which the
  // address it leaves for could not tell apart.
  if ((op >= 0x70 && op <= 0x7F) || (op >= 0xE0 && op <= 0xE3)) {
    return modrm == 0 ? NONE : moving(2, StraightKind::Conditional);
  }
  switch (op) {
    case 0x80: case 0x82: case 0x83: return with_modrm(1);  // group 1, imm8
    case 0x81: return with_modrm(2);                        // group 1, imm16
    case 0x84: case 0x85: case 0x86: case 0x87:             // TEST, XCHG
    case 0x88: case 0x89: case 0x8A: case 0x8B:             // MOV
      return with_modrm(0);
    case 0x8C: return field < 4 ? with_modrm(0) : NONE;     // MOV r/m, sreg
    case 0x8D:  // LEA, which has no interlock
      return memory ? plain(1 + straight_modrm_length(modrm)) : NONE;
    case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97:  // XCHG AX
    case 0x98: case 0x99:                                   // CBW, CWD
    case 0x9F:                                              // LAHF
      return plain(1);
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: return plain(3);  // MOV acc, moffs
    case 0xA4: case 0xA5: case 0xA6: case 0xA7:             // MOVS, CMPS
    case 0xAA: case 0xAB: case 0xAC: case 0xAD: case 0xAE: case 0xAF:  // STOS, LODS, SCAS
      return plain(1);
    case 0xA8: return plain(2);  // TEST AL, imm8
    case 0xA9: return plain(3);  // TEST AX, imm16
    case 0xC0: case 0xC1: return with_modrm(1);             // shifts by imm8
    case 0xC2: return moving(3, StraightKind::Return);      // RET imm16
    case 0xC3: return moving(1, StraightKind::Return);      // RET
    case 0xC6: return field == 0 ? with_modrm(1) : NONE;    // MOV r/m8, imm8
    case 0xC7: return field == 0 ? with_modrm(2) : NONE;    // MOV r/m16, imm16
    case 0xD0: case 0xD1: return with_modrm(0);             // shifts by 1
    case 0xD2: case 0xD3:                                   // shifts by CL
      return memory || field >= 4 ? with_modrm(0) : NONE;
    case 0xD7:                                              // XLAT
    case 0xF5: case 0xF8: case 0xF9: case 0xFC: case 0xFD:  // CMC CLC STC CLD STD
      return plain(1);
    case 0xF6: case 0xF7:  // TEST imm, NOT, NEG, MUL, IMUL
      if (field == 0) return with_modrm(op == 0xF6 ? 1 : 2);
      return field >= 2 && field <= 5 ? with_modrm(0) : NONE;
    case 0xFE: case 0xFF: return field <= 1 ? with_modrm(0) : NONE;  // INC, DEC r/m
    // CALL and JMP near, and JMP short (not to itself: that idles out the
    // slice): after one the queue starts empty at the target whatever it
    // held, so the run goes on there. A call's push is a plain store.
    case 0xE8: return moving(3, StraightKind::Jump);
    case 0xE9: return moving(3, StraightKind::Jump);
    case 0xEB: return modrm == 0xFE ? NONE : moving(2, StraightKind::Jump);
    default: return NONE;
  }
}

// The slot that holds the run looked up at pc, or else the one to learn it
// in. Slots go in pairs, chosen by a multiplicative hash of the address; a
// run may take either of its pair, so that two loop heads that hash alike
// do not take turns in one slot (each would learn its run anew whenever the
// other had run). A new one takes a free slot, else the first.
inline NecStraightRun& straight_run_slot(Machine& m, const uint8_t* pc) {
  constexpr uint32_t PAIR_BITS = std::bit_width(STRAIGHT_RUN_SLOTS / 2 - 1);
  static_assert(STRAIGHT_RUN_SLOTS == 2u << PAIR_BITS);
  const auto a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pc));
  NecStraightRun* const pair = &m.cpu.straightRuns[((a * 0x9E3779B1u) >> (32 - PAIR_BITS)) * 2];
  if (pair[0].start == pc) [[likely]] return pair[0];
  if (pair[1].start == pc) return pair[1];
  return pair[0].start && !pair[1].start ? pair[1] : pair[0];
}

// Where the instruction at p, which can be part of a run and is no check
// point, goes on: the byte after it, or a jump's target (which may wrap
// round the segment: whoever follows it checks it against the window).
inline const uint8_t* straight_next(const uint8_t* p) {
  const StraightInstruction i = straight_instruction(p[0], p[1]);
  if (i.kind != StraightKind::Jump) return p + i.length;
  const auto displacement = p[0] == 0xEB ? static_cast<int8_t>(p[1])
                                         : static_cast<int16_t>(p[1] | p[2] << 8);
  return p + i.length + displacement;
}

// The opcodes that can begin a run (or come just before one) with some
// ModRM byte: a loop whose head is any other (a transfer of control among
// them) is not looked up.
// Whether an instruction qualifies depends on its ModRM byte's reg field
// and on whether it names a register or memory: one byte of each kind.
inline constexpr bool may_head_straight_run(StraightInstruction i) {
  return i.length != 0 && i.kind == StraightKind::Plain;
}
inline constexpr auto MAY_START_STRAIGHT_RUN = [] {
  std::array<bool, 256> t{};
  for (uint32_t op = 0; op < 256; ++op) {
    for (uint32_t field = 0; field < 8; ++field) {
      for (uint32_t mode : {0x00u, 0xC0u}) {
        const auto modrm = static_cast<uint8_t>(mode | field << 3);
        if (may_head_straight_run(straight_instruction(static_cast<uint8_t>(op), modrm))) {
          t[op] = true;
        }
      }
    }
  }
  return t;
}();

// A path as it ran one instruction at a time: each instruction's start,
// its own cost, and whether it moved control (the queue starts empty at
// the next one), and where the path goes on after the last.
struct StraightPath {
  const uint8_t* starts[STRAIGHT_RUN_MOST];
  int32_t costs[STRAIGHT_RUN_MOST];
  bool transfers[STRAIGHT_RUN_MOST];
  bool checks[STRAIGHT_RUN_MOST];
  const uint8_t* end;
  uint32_t instructions;
};

// Fills run (looked up at run.start, whose first is set) from the path that
// ran from its first instruction: its check points, the tables for its end
// and its cuts, the range of its instructions. The path has at least
// STRAIGHT_RUN_LEAST instructions and at most STRAIGHT_RUN_CHECKS check
// points.
void settle_straight_run(NecStraightRun& run, const StraightPath& path);

// Empties every slot (the image changed).
void forget_straight_runs(Machine& m);
