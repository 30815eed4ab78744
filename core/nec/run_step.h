// How a straight run (straight_run.h) calls its instructions. One at a
// time, an instruction with a ModRM byte goes from its opcode's handler to
// the form for that byte through a table (modrm.h); a run, whose bytes
// never change, looks the form up once, when it is learnt, and calls it
// straight away (three host instructions and an indirect jump fewer each).
#pragma once
#include <array>
#include <cstdint>

#include "core/nec/modrm.h"
#include "core/ws/machine.h"

// The step for the instruction at start.
NecRunStep run_step_of(const uint8_t* start);

// Each handler file's tables of forms by ModRM byte, for the opcodes whose
// handler goes through one; null for any other opcode.
const std::array<GroupForm, 256>* alu_forms_of(uint8_t op);
const std::array<GroupForm, 256>* control_forms_of(uint8_t op);
const std::array<GroupForm, 256>* misc_forms_of(uint8_t op);
const std::array<GroupForm, 256>* muldiv_forms_of(uint8_t op);
const std::array<GroupForm, 256>* shifts_forms_of(uint8_t op);
