// Which step a run's instruction takes (run_step.h).
#include "core/nec/run_step.h"

#include "core/nec/opcode_table.h"

NecRunStep run_step_of(const uint8_t* start) {
  for (auto* const forms_of :
       {alu_forms_of, control_forms_of, misc_forms_of, muldiv_forms_of, shifts_forms_of}) {
    if (const std::array<GroupForm, 256>* const forms = forms_of(start[0])) {
      return {(*forms)[start[1]], start + 2};
    }
  }
  return {nec_instruction[start[0]], start + 1};
}
