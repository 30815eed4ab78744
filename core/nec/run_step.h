// Run steps: a straight run's instructions (straight_run.h) as threaded
// code. A run's bytes never change, so when it is learnt each of its
// instructions gets the step that runs exactly that instruction: its
// handler, or for an instruction with a ModRM byte the handler's form for
// that byte (modrm.h), inlined into a function that then calls the next
// step's as its tail call. The run loop calls the first step; the steps
// run through to the end step, which returns where the path goes on.
//
// Along a run this saves, per instruction, the opcode dispatch, the jump on
// the ModRM byte, the run loop's count and note, and a call and return.
// The handler bodies are the same code as one instruction at a time: they
// charge their own cycles (in a run these are fixed, and learnt), and read
// the instruction before theirs for the address interlock, which a step
// with such an operand notes first (the step before it starts it).
//
// A check point's step compares where its instruction went with the
// path's next step, and where it went elsewhere returns at once, with the
// step and the cycle count before it noted for the run loop.
//
// The chain of tail calls is at most a run long, so a compiler that made a
// real call of one would cost stack, never correctness.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/nec/fetch.h"
#include "core/nec/modrm.h"
#include "core/nec/straight_run.h"
#include "core/ws/machine.h"

// The next step's pointer is formed first and then hidden from the
// compiler, so that it is moved on in the register it is passed in and the
// call reads through it: GCC otherwise loads the call from the old pointer
// and forms the new one in another register (one host instruction more a
// step, measured).
inline const uint8_t* run_next_step(Machine& m, const NecRunStep* step) {
  const NecRunStep* next = step + 1;
  asm("" : "+r"(next));
  return next->call(m, next);
}

using NecStepHandler = const uint8_t* (*)(Machine&, const uint8_t*);

// The step after this one. A step whose handler may call out (keepsStep)
// keeps its step pointer in the machine across the handler instead of in
// a register the call must leave alone, so that only the path that calls
// out needs a stack frame (GCC then saves the machine pointer there alone).
template <bool keepsStep>
inline const NecRunStep* step_kept(Machine& m, const NecRunStep* step) {
  if constexpr (keepsStep) {
    m.cpu.runStep = step;
  }
  return step;
}
template <bool keepsStep>
inline const NecRunStep* step_back(Machine& m, const NecRunStep* step) {
  if constexpr (keepsStep) return m.cpu.runStep;
  return step;
}

// An instruction by its handler, which takes pc after the opcode, or by
// its form for its ModRM byte, which takes pc after that byte (operand: the
// bytes before that pc). One with an address interlock notes the
// instruction before it first; the first step of a run has the one before
// noted by the run loop, and never notes.
template <NecStepHandler handler, uint32_t operand, bool notesPrevious, bool keepsStep>
const uint8_t* run_step_by(Machine& m, const NecRunStep* step) {
  if constexpr (notesPrevious) m.cpu.decode.previous = code_address(step[-1].start);
  handler(m, step_kept<keepsStep>(m, step)->start + operand);
  return run_next_step(m, step_back<keepsStep>(m, step));
}
inline constexpr uint32_t AFTER_OPCODE = 1;
inline constexpr uint32_t AFTER_MODRM = 2;
// The handler reaches memory or the stack (keepsStep), or only registers.
template <NecStepHandler handler, bool keepsStep = true>
NecRunStepFunction* run_handler_step(bool notesPrevious) {
  return notesPrevious ? run_step_by<handler, AFTER_OPCODE, true, keepsStep>
                       : run_step_by<handler, AFTER_OPCODE, false, keepsStep>;
}

// A step's handler (or form) out of line, for a guarded step's other path.
template <NecStepHandler handler, uint32_t operand>
[[gnu::noinline]] const uint8_t* run_step_apart(Machine& m, const NecRunStep* step) {
  handler(m, step->start + operand);
  return run_next_step(m, step);
}
// An instruction whose handler calls out only where guard(m, pc) fails (a
// push whose word does not lie in RAM, say; pc after the opcode): where it
// holds, the handler runs inline with the guard's test folded into its own,
// so that the step needs no stack frame; else the step goes on through its
// handler out of line.
template <NecStepHandler handler, bool (*guard)(Machine&, const uint8_t*)>
const uint8_t* run_guarded_step(Machine& m, const NecRunStep* step) {
  const uint8_t* const pc = step->start + AFTER_OPCODE;
  if (!guard(m, pc)) [[unlikely]] return run_step_apart<handler, AFTER_OPCODE>(m, step);
  handler(m, pc);
  return run_next_step(m, step);
}

// A check point (a conditional jump, a loop, a return): goes on only where
// the path does.
template <NecStepHandler handler>
const uint8_t* run_check_step(Machine& m, const NecRunStep* step) {
  const int32_t before = m.cpu.ICount;
  const uint8_t* const next = handler(m, step->start + 1);
  if (next != step[1].start) [[unlikely]] {
    m.cpu.runLeftAt = step;
    m.cpu.runLeftBefore = before;
    return next;
  }
  return run_next_step(m, step);
}
// The same for any check point, through the opcode table: for a step of
// its own that found its instruction going elsewhere, or that cannot tell.
NecRunStepFunction run_check_through_table;

// A memory form that stores, with no address interlock: where its operand
// lies in the plain RAM below the tiles, the form runs inline with its
// store's other path folded away, so that the step needs no stack frame
// and keeps no step pointer; else it goes on through the form out of line.
template <GroupForm form, uint8_t addressForm>
const uint8_t* run_store_form_step(Machine& m, const NecRunStep* step) {
  const uint8_t* const pc = step->start + AFTER_MODRM;
  if (!operand_below_tiles<addressForm>(m, pc)) [[unlikely]] {
    return run_step_apart<form, AFTER_MODRM>(m, step);
  }
  form(m, pc);
  return run_next_step(m, step);
}

// Whether an instruction with a memory operand stores to it. A load's form
// fixed to an address form without an address interlock never calls out,
// so its step keeps no step pointer (run_form_step).
constexpr bool stores_to_memory_operand(uint8_t op, uint8_t modrm) {
  const uint32_t field = (modrm >> 3) & 7;
  constexpr uint8_t CMP = 7;
  if (op < 0x40) return (op & 2) == 0 && (op >> 3) != CMP;  // r/m, r: all but CMP
  switch (op) {
    case 0x80: case 0x81: case 0x82: case 0x83: return field != CMP;
    case 0x8A: case 0x8B: return false;                     // MOV r, r/m
    case 0xF6: case 0xF7: return field == 2 || field == 3;  // NOT, NEG (not TEST, MUL, IMUL)
    default: return true;  // MOV r/m, the shifts, INC and DEC
  }
}

// The run steps of a family of handler forms (modrm.h) for opcode op, by
// ModRM byte: null for a byte with which the instruction is never part of a
// run (no step is made for it).
template <class Forms, uint8_t op, size_t modrm>
constexpr NecRunStepFunction* run_form_step_for() {
  if constexpr (straight_instruction(op, static_cast<uint8_t>(modrm)).length == 0) {
    return nullptr;
  } else {
    constexpr GroupForm form = form_entry<Forms::template form<modrm>()>;
    constexpr bool memory = modrm < 0xC0;
    constexpr bool interlock = memory && one_register_ea(static_cast<uint8_t>(modrm));
    constexpr bool stores = memory && stores_to_memory_operand(op, modrm);
    // A register form never calls out; a memory form that stores may store
    // elsewhere than plain RAM, and one with an address interlock may need
    // the instruction before decoded.
    if constexpr (stores && !interlock) {
      return run_store_form_step<form, address_form(modrm)>;
    } else {
      return run_step_by<form, AFTER_MODRM, interlock, interlock>;
    }
  }
}
template <class Forms, uint8_t op, size_t... modrm>
constexpr std::array<NecRunStepFunction*, sizeof...(modrm)> run_forms_table(
    std::index_sequence<modrm...>) {
  return {run_form_step_for<Forms, op, modrm>()...};
}
template <class Forms, uint8_t op>
constexpr std::array<NecRunStepFunction*, 256> run_forms_by_modrm() {
  return run_forms_table<Forms, op>(std::make_index_sequence<256>());
}

// The step for the instruction at start, the run's first or not, where the
// path went on at next: its own step where its handler's file has one,
// else one that calls its handler through the opcode table.
NecRunStepFunction* run_step_of(const uint8_t* start, const uint8_t* next, bool first);
// The end of a run (or of a cut): returns where the path goes on.
NecRunStepFunction end_of_run;

// Each handler file's steps for an opcode (with its ModRM byte where the
// handler goes on to a form by it): null where it has none. notesPrevious:
// the instruction has an address interlock and is not the run's first.
// A conditional jump's, which went the way taken says when the run was
// learnt (control.cpp).
NecRunStepFunction* conditional_jump_run_step(uint8_t op, bool taken);
NecRunStepFunction* alu_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* control_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* misc_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* muldiv_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* shifts_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* stack_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
NecRunStepFunction* strings_run_step(uint8_t op, uint8_t modrm, bool notesPrevious);
