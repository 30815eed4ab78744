// Straight runs: stretches of code in the cartridge image that the run loop
// can time as a whole.
//
// Between two instructions the run loop waits for the next opcode's word
// (fetch.h). With the slack s = arrival - cycle count at an instruction's
// start clamped to 0..16 (a wait when below, a full queue when above), the
// next instruction starts with s' = clamp(s) + c - d, where c is the
// instruction's own cost and d how far its opcode word lies past this one's.
// For instructions that always cost the same, with no transfer of control,
// no port, and nothing that looks at the cycle count or the queue, the waits
// over the whole stretch and the slack after it are a function of the first
// slack alone: one of 17 values, tabled once. Such a stretch then runs back
// to back, with its waits charged up front, whenever it ends before the
// slice does; nothing else reads the cycle count in between (memory accesses
// do not look at it), so the machine ends up exactly as it would one
// instruction at a time.
//
// Which instructions qualify is fixed by their bytes (below): a handler
// whose cost comes to depend on anything but its bytes and the instruction
// before it must leave the list. Their costs are learnt the first time the
// stretch runs one at a time, and the tables are kept in the processor's
// slots keyed by host address, which for the image never changes what it
// holds. The run loop looks runs up where they pay: at the head of a loop
// (the target of a transfer back), after a run, and where a slice that cut
// one short left off.
#pragma once
#include <array>
#include <cstdint>

#include "core/nec/address_interlock.h"
#include "core/nec/fetch.h"
#include "core/ws/machine.h"

static_assert(QUEUE_SLACK_STATES == FULL_QUEUE_CYCLES + 1);

// At most this many instructions make one run (its costs are learnt in a
// local array); fewer than the least do not pay for the lookup.
inline constexpr uint32_t STRAIGHT_RUN_MOST = 64;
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

struct StraightInstruction {
  uint32_t length;       // 0: not in a run
  bool addressRegister;  // a memory operand through one address register
  bool jump;             // a near jump: the run goes on at its target
};

// The instructions whose cost their bytes alone fix (with the instruction
// before them, for the address interlock), that move no control, reach no
// port, leave TF, IF and the interrupt shadow alone, and neither read the
// cycle count nor touch the queue. Left out among others: segment and
// repeat prefixes, NOP (it looks at the queue), segment register loads, flag
// loads, divides (they may trap), register rotates by CL (a cycle a bit).
constexpr StraightInstruction straight_instruction(uint8_t op, uint8_t modrm) {
  const uint32_t field = (modrm >> 3) & 7;
  const bool memory = modrm < 0xC0;
  const auto with_modrm = [&](uint32_t immediate) {
    return StraightInstruction{1 + straight_modrm_length(modrm) + immediate,
                               memory && one_register_ea(modrm), false};
  };
  const auto plain = [](uint32_t length) { return StraightInstruction{length, false, false}; };
  constexpr StraightInstruction NONE{0, false, false};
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
    // JMP short (not to itself: that idles out the slice) and near: after
    // one the queue starts empty at the target whatever it held, so the run
    // goes on there.
    case 0xE9: return StraightInstruction{3, false, true};
    case 0xEB: return modrm == 0xFE ? NONE : StraightInstruction{2, false, true};
    default: return NONE;
  }
}

inline NecStraightRun& straight_run_slot(Machine& m, const uint8_t* pc) {
  const auto a = reinterpret_cast<uintptr_t>(pc);
  return m.cpu.straightRuns[(a ^ (a >> 10)) & (STRAIGHT_RUN_SLOTS - 1)];
}

// Where the instruction at p, which can be part of a run, goes on: the
// byte after it, or a jump's target (which may wrap round the segment:
// whoever follows it checks it against the window).
inline const uint8_t* straight_next(const uint8_t* p) {
  const StraightInstruction i = straight_instruction(p[0], p[1]);
  if (!i.jump) return p + i.length;
  const auto displacement = p[0] == 0xEB ? static_cast<int8_t>(p[1])
                                         : static_cast<int16_t>(p[1] | p[2] << 8);
  return p + i.length + displacement;
}

// The opcodes that can begin a run (or come just before one) with some
// ModRM byte: a loop whose head is any other (a jump among them) is not
// looked up.
// Whether an instruction qualifies depends on its ModRM byte's reg field
// and on whether it names a register or memory: one byte of each kind.
inline constexpr auto MAY_START_STRAIGHT_RUN = [] {
  std::array<bool, 256> t{};
  for (uint32_t op = 0; op < 256; ++op) {
    for (uint32_t field = 0; field < 8; ++field) {
      for (uint32_t mode : {0x00u, 0xC0u}) {
        const auto modrm = static_cast<uint8_t>(mode | field << 3);
        const StraightInstruction i = straight_instruction(static_cast<uint8_t>(op), modrm);
        if (i.length && !i.jump) t[op] = true;
      }
    }
  }
  return t;
}();

// Fills run with the run looked up at pc, which lies in the window and in
// the image: from pc, or from the instruction after it when the one at pc
// has an address interlock (first); none (instructions = 0) when it cannot
// be part of one or the run would be too short. A run may go on through
// jumps, but never comes to the same instruction twice (its end is where
// it first reaches the byte after its last instruction), and ends with two
// instructions that are not jumps (what the run loop notes at its end).
void find_straight_run(Machine& m, NecStraightRun& run, const uint8_t* pc);

// Fills the run's tables from each instruction's own cost, in order.
void time_straight_run(NecStraightRun& run, const int32_t* costs);

// Empties every slot (the image changed).
void forget_straight_runs(Machine& m);
