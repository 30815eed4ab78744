// What each instruction costs on the V30MZ, in processor cycles (3.072 MHz,
// 256 to a display line), one entry per instruction class. The figures were
// measured on a WonderSwan Color running each instruction 1000 times between
// reads of the line timer, with fast ROM and no wait states. Where a form was
// never measured on its own, the entry says so and keeps the older figure.
//
// Taken transfers have no refill charge of their own here: the cost of
// refilling the prefetch queue comes from the fetch model (fetch.h), which
// also gives the extra cycle of a branch to an odd address.
#pragma once
#include <cstdint>

namespace cycles {

// ---- moves, ALU, flags ----------------------------------------------------
inline constexpr int32_t ALU_REG = 1;            // op r,r / r,imm / acc,imm; INC/DEC r; CBW CWD; NOP
inline constexpr int32_t ALU_REG_MEM = 2;        // op r,m (and TEST r,m): one read
inline constexpr int32_t ALU_MEM_REG = 3;        // op m,r: read, modify, write back
inline constexpr int32_t CMP_MEM_REG = 2;        // CMP m,r writes nothing back
inline constexpr int32_t ALU_MEM_IMM = 3;        // 80-83 with a memory operand, CMP included
inline constexpr int32_t TEST_MEM_IMM = 2;       // F6/F7 /0
inline constexpr int32_t NOT_NEG_MEM = 3;        // F6/F7 /2 /3
inline constexpr int32_t INC_DEC_MEM = 3;        // FE/FF /0 /1
inline constexpr int32_t MOV = 1;                // every MOV form, to or from memory too
inline constexpr int32_t XCHG_AX = 3;            // 91-97
inline constexpr int32_t XCHG_REG = 3;           // 86/87 register form (not measured on its own)
inline constexpr int32_t XCHG_MEM = 5;           // 86/87 with memory
inline constexpr int32_t MOV_FROM_SREG = 1;      // 8C
inline constexpr int32_t MOV_SREG_REG = 2;       // 8E register form
inline constexpr int32_t MOV_SREG_MEM = 3;       // 8E with memory
inline constexpr int32_t LEA = 1;
inline constexpr int32_t LOAD_POINTER = 6;       // LES/LDS from memory
inline constexpr int32_t LOAD_POINTER_REG = 8;   // LES/LDS with mod = 3
inline constexpr int32_t XLAT = 5;
inline constexpr int32_t SAHF = 4;
inline constexpr int32_t LAHF = 2;
inline constexpr int32_t FLAG_OP = 4;            // CLC STC CMC CLI STI CLD STD
inline constexpr int32_t SALC = 8;
inline constexpr int32_t DAA = 10;               // also what the fast-sweep cycle counter shows
inline constexpr int32_t DAS = 11;
inline constexpr int32_t ASCII_ADJUST = 9;       // AAA, AAS
inline constexpr int32_t AAM = 16;
inline constexpr int32_t AAD = 6;
inline constexpr int32_t PREFIX = 0;             // segment overrides, REP/REPNE: nothing measurable
inline constexpr int32_t LOCK = 0;               // as a prefix in front of NOP
inline constexpr int32_t UNDEFINED = 1;          // the opcodes the chip runs as no-ops
inline constexpr int32_t WAIT = 10;              // 9B never waits, but takes this long
inline constexpr int32_t ESCAPE = 1;             // D8-DF with their ModRM byte

// ---- multiply and divide ----------------------------------------------------
inline constexpr int32_t MUL_MEM = 4;            // MUL/IMUL m8 and m16
inline constexpr int32_t MUL_REG = 3;            // register forms: not measured separately
inline constexpr int32_t IMUL_IMM_REG = 3;       // 69/6B with a register source
inline constexpr int32_t IMUL_IMM_MEM = 4;       // 69/6B with memory: one more for the read
inline constexpr int32_t DIV8_MEM = 16;          // measured with divisor 1
inline constexpr int32_t IDIV8_MEM = 18;
inline constexpr int32_t DIV16_MEM = 24;
inline constexpr int32_t IDIV16_MEM = 25;
// Register forms: not measured on their own, but the timing cartridge's own
// number printing (DIV DL between two of its measurements) comes out right
// on every page only with DIV r8 as dear as DIV m8; the divide, not the
// operand, takes the time, so all four take their memory figure.
inline constexpr int32_t DIV8_REG = DIV8_MEM;
inline constexpr int32_t IDIV8_REG = IDIV8_MEM;
inline constexpr int32_t DIV16_REG = DIV16_MEM;
inline constexpr int32_t IDIV16_REG = IDIV16_MEM;

// ---- shifts and rotates ----------------------------------------------------
inline constexpr int32_t SHIFT1_MEM = 3;         // D0/D1
inline constexpr int32_t SHIFT_COUNT_MEM = 5;    // D2/D3 and C0/C1: no dependence on the count
inline constexpr int32_t SHIFT1_REG = 1;         // register forms: not measured
inline constexpr int32_t SHIFT_COUNT_REG = 3;
inline constexpr int32_t ROTATE_REG_PER_BIT = 1; // register rotates by CL, per bit (not measured)

// ---- stack -----------------------------------------------------------------
inline constexpr int32_t PUSH = 1;               // PUSH r16, PUSH imm
inline constexpr int32_t POP = 1;                // POP r16, POP SP included
inline constexpr int32_t PUSH_SREG = 2;
inline constexpr int32_t POP_SREG = 3;
inline constexpr int32_t PUSH_MEM = 2;           // FF /6
inline constexpr int32_t POP_MEM = 3;            // 8F /0
inline constexpr int32_t PUSHF = 2;
inline constexpr int32_t POPF = 3;
inline constexpr int32_t PUSHA = 9;
inline constexpr int32_t POPA = 9;
inline constexpr int32_t ENTER = 8;              // measured as ENTER 0xFFFE, 0
inline constexpr int32_t ENTER_PER_LEVEL = 4;    // each outer frame pointer copied (not measured)
inline constexpr int32_t LEAVE = 3;

// ---- control transfer ------------------------------------------------------
inline constexpr int32_t JCC_TAKEN = 4;          // all sixteen conditions
inline constexpr int32_t JCC_NOT_TAKEN = 1;      // no measurement exists
inline constexpr int32_t JMP_NEAR = 4;           // EB, E9
inline constexpr int32_t JMP_FAR = 7;            // EA
inline constexpr int32_t JMP_NEAR_MEM = 6;       // FF /4
inline constexpr int32_t JMP_NEAR_REG = 4;       // FF /4 with mod = 3 (not measured)
inline constexpr int32_t JMP_FAR_MEM = 10;       // FF /5
inline constexpr int32_t CALL_NEAR = 5;          // E8
inline constexpr int32_t CALL_FAR = 10;          // 9A
inline constexpr int32_t CALL_NEAR_MEM = 6;      // FF /2
inline constexpr int32_t CALL_NEAR_REG = 5;      // FF /2 with mod = 3 (not measured)
inline constexpr int32_t CALL_FAR_MEM = 14;      // FF /3
inline constexpr int32_t RET = 6;                // C3, and C2 imm16
inline constexpr int32_t RETF = 8;               // CB
inline constexpr int32_t RETF_IMM = 9;           // CA
inline constexpr int32_t IRET = 10;
inline constexpr int32_t LOOP_TAKEN = 5;
inline constexpr int32_t LOOP_NOT_TAKEN = 2;
inline constexpr int32_t LOOPCC_TAKEN = 6;       // LOOPE, LOOPNE
inline constexpr int32_t LOOPCC_NOT_TAKEN = 3;
inline constexpr int32_t JCXZ_TAKEN = 4;
inline constexpr int32_t JCXZ_NOT_TAKEN = 1;
inline constexpr int32_t INTO_NOT_TAKEN = 6;

// ---- interrupts and exceptions: the whole instruction up to the handler's
// first instruction (three words pushed, the vector read, and by then the
// queue full of the handler's code), without the handler ----------------------
inline constexpr int32_t INT3 = 41;
inline constexpr int32_t INT_IMM = 42;
inline constexpr int32_t INTO_TAKEN = 45;
inline constexpr int32_t AAM_DIVIDE_ERROR = 48;  // AAM 0
inline constexpr int32_t DIV_DIVIDE_ERROR = 49;  // DIV by 0 (also a quotient too large)
inline constexpr int32_t IDIV_DIVIDE_ERROR = 52;
inline constexpr int32_t BOUND_OUT_OF_RANGE = 53;
inline constexpr int32_t HARDWARE_INTERRUPT = 40;  // a request from the interrupt controller
inline constexpr int32_t SINGLE_STEP_TRAP = 33;    // after an instruction begun with TF set
inline constexpr int32_t BOUND = 14;             // in range, and the mod = 3 form

// ---- HLT ---------------------------------------------------------------------
// With a request already pending (and IF clear), HLT ends at once.
inline constexpr int32_t HLT_WITH_REQUEST = 12;

// ---- string instructions ---------------------------------------------------
// A repeated string instruction costs REP_SETUP, then its per-element figure
// for every element; REP with CX = 0 costs only REP_SETUP. Byte and word forms
// cost the same with aligned operands.
struct StringCost {
  int32_t single, perElement;
};
inline constexpr int32_t REP_SETUP = 5;
inline constexpr StringCost MOVS = {5, 7};
inline constexpr StringCost CMPS = {6, 10};
inline constexpr StringCost SCAS = {4, 9};
inline constexpr StringCost LODS = {3, 6};
inline constexpr StringCost STOS = {3, 6};
inline constexpr StringCost INS = {5, 6};
inline constexpr StringCost OUTS = {5, 6};

// ---- I/O ---------------------------------------------------------------------
inline constexpr int32_t IO_IMM = 7;             // IN/OUT with a port number byte
inline constexpr int32_t IO_DX = 5;              // IN/OUT through DX

// ---- operand penalties -------------------------------------------------------
// An effective address built from two registers ([BX+SI], [BX+DI], [BP+SI],
// [BP+DI], with or without a displacement) takes two cycles more; LEA, LES,
// LDS and POP m16 only one. A displacement costs nothing.
inline constexpr int32_t TWO_REGISTER_EA = 2;
inline constexpr int32_t TWO_REGISTER_EA_ADDRESS = 1;
// A one-register address whose register the instruction just before wrote
// (ADD SI,2 then MOV AL,[SI]); not for LEA nor two-register addresses.
inline constexpr int32_t ADDRESS_INTERLOCK = 1;
// A word at an odd address is moved as two byte accesses, but that costs
// nothing the console shows: CALL FAR [m] reading its pointer from an odd
// address takes its 14 cycles all the same. No extra is charged for it.

}  // namespace cycles
