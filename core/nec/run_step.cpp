// Which step a run's instruction takes (run_step.h).
#include "core/nec/run_step.h"

#include "core/nec/address_interlock.h"
#include "core/nec/opcode_table.h"
#include "core/nec/straight_run.h"

namespace {

// Through the opcode table, for an instruction whose file has no step of
// its own, or the run's first when it has an address interlock (the forms'
// steps note the step before): the instruction before it noted, or for the
// run's first left as the run loop noted it.
const uint8_t* run_step_through_table(Machine& m, const NecRunStep* step) {
  m.cpu.decode.previous = code_address(step[-1].start);
  nec_instruction[*step->start](m, step->start + 1);
  return run_next_step(m, step);
}
const uint8_t* first_run_step_through_table(Machine& m, const NecRunStep* step) {
  nec_instruction[*step->start](m, step->start + 1);
  return run_next_step(m, step);
}

}  // namespace

const uint8_t* run_check_through_table(Machine& m, const NecRunStep* step) {
  const int32_t before = m.cpu.ICount;
  const uint8_t* const next = nec_instruction[*step->start](m, step->start + 1);
  if (next != step[1].start) {
    m.cpu.runLeftAt = step;
    m.cpu.runLeftBefore = before;
    return next;
  }
  return run_next_step(m, step);
}

const uint8_t* end_of_run(Machine&, const NecRunStep* step) { return step->start; }

NecRunStepFunction* run_step_of(const uint8_t* start, const uint8_t* next, bool first) {
  const uint8_t op = start[0];
  const uint8_t modrm = start[1];
  const StraightInstruction instruction = straight_instruction(op, modrm);
  if (first && instruction.addressRegister) return first_run_step_through_table;
  if (op >= 0x70 && op <= 0x7F) return conditional_jump_run_step(op, next != start + 2);
  for (auto* const of : {alu_run_step, control_run_step, misc_run_step, muldiv_run_step,
                         shifts_run_step, stack_run_step, strings_run_step}) {
    if (NecRunStepFunction* const step = of(op, modrm, instruction.addressRegister)) return step;
  }
  // Every check point has a step of its own (control.cpp), so no other
  // needs to compare where it went.
  return first ? first_run_step_through_table : run_step_through_table;
}
