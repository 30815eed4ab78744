// The run loop, interrupt entry and the interrupt-flag writers, on the real
// machine's interrupt lines.
#include <cstring>

#include "core/nec/registers.h"
#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "cpu_fixture.h"

namespace {

constexpr uint16_t HANDLER_CS = 0x0200;  // linear 0x2000
constexpr uint8_t HLT = 0xF4;

class RunLoop : public CpuTest {
 protected:
  // A handler that halts, for vector number n.
  void install_halting_handler(int n) {
    set_vector(n, HANDLER_CS, 0);
    ram(HANDLER_CS * 16u) = HLT;
  }
  bool in_handler() const { return reg(NEC_CS) == HANDLER_CS; }
};

TEST_F(RunLoop, ResetStartsAtTopOfAddressSpaceWithClearFlags) {
  rom[0xFFF0] = 0xB8;  // MOV AX, 0x1234 at linear 0xFFFF0
  rom[0xFFF1] = 0x34;
  rom[0xFFF2] = 0x12;
  rom[0xFFF3] = 0x9C;  // PUSHF
  EXPECT_EQ(reg(NEC_CS), 0xFFFF);
  EXPECT_EQ(reg(NEC_IP), 0);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP);
  // Only the bits the V30MZ always reads as 1 (1 and 12-15).
  EXPECT_EQ(flags(), 0xF002);
  EXPECT_EQ(machine().cpu.I.MF, 1);
  set_ram_word(STACK_TOP - 2, 0xFFFF);
  step();
  step();
  EXPECT_EQ(reg(NEC_AX), 0x1234);
  EXPECT_EQ(ram_word(STACK_TOP - 2), 0xF002);
}

TEST_F(RunLoop, ZeroBudgetRunsNothing) {
  load({0x40});
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(run(-5), 0);
  EXPECT_EQ(reg(NEC_IP), 0);
  EXPECT_EQ(reg(NEC_AX), 0);
}

// No cycle is lost or invented between slices: the next slice starts
// shorter by the overrun of the last, and one overrun by more than a whole
// slice leaves that slice nothing to run.
TEST_F(RunLoop, OvershootIsCarriedIntoTheNextSlice) {
  std::vector<uint8_t> waits(64, 0x9B);  // WAIT: 10 cycles each
  load(waits);
  EXPECT_EQ(run(256), 260);
  EXPECT_EQ(nec_cycles_left(machine()), -4);
  EXPECT_EQ(nec_execute(machine(), 256), 260);  // 252 left for it: 26 more WAITs
  EXPECT_EQ(nec_cycles_left(machine()), -8);
  EXPECT_EQ(reg(NEC_IP), 52);
  EXPECT_EQ(nec_execute(machine(), 8), 0);
  EXPECT_EQ(reg(NEC_IP), 52);
}

TEST_F(RunLoop, SegmentOfZeroCostInstructionsEndsItsSlice) {
  // LOCK costs nothing; a whole segment of it wraps IP round and round.
  std::memset(machine().ws.ram, 0xF0, sizeof machine().ws.ram);
  set(NEC_CS, 0);
  set(NEC_IP, 0);
  EXPECT_EQ(run(256), 256);
  // Free instructions among paid ones run as usual.
  load({0xF0, 0xF0, 0x40, 0xF4});
  EXPECT_EQ(run(256), 256);
  EXPECT_EQ(reg(NEC_AX), 1);
  EXPECT_EQ(reg(NEC_IP), 4);
}

TEST_F(RunLoop, SegmentOfPrefixBytesEndsItsSlice) {
  // Each prefix runs the next byte's handler itself; a segment of nothing but
  // prefixes must neither recurse without end nor spin forever.
  const std::vector<std::vector<uint8_t>> patterns = {
      {0x26}, {0xF3}, {0x2E, 0xF2}, {0x64, 0x3E, 0x65}};
  for (const auto& pattern : patterns) {
    for (uint32_t i = 0; i < sizeof machine().ws.ram; ++i) machine().ws.ram[i] = pattern[i % pattern.size()];
    set(NEC_CS, 0);
    set(NEC_IP, 0);
    EXPECT_GE(run(256), 256);
  }
}

TEST_F(RunLoop, MaskedInterruptIsRefusedWithoutEffect) {
  load({0x90});
  install_halting_handler(0x16);
  EXPECT_EQ(nec_int(machine(), 0x16 * 4), 0);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP);
  EXPECT_EQ(reg(NEC_CS), CODE_SEGMENT);
}

TEST_F(RunLoop, InterruptEntryPushesSixBytesAndClearsIfAndTf) {
  load({0x90});
  set(NEC_IP, 0x0123);
  install_halting_handler(0x16);
  set(NEC_FLAGS, fl::I | fl::T | fl::C);
  EXPECT_EQ(nec_int(machine(), 0x16 * 4), 1);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP - 6);
  EXPECT_EQ(ram_word(STACK_TOP - 2), 0xF002 | fl::I | fl::T | fl::C);
  EXPECT_EQ(ram_word(STACK_TOP - 4), CODE_SEGMENT);
  EXPECT_EQ(ram_word(STACK_TOP - 6), 0x0123);
  EXPECT_EQ(flags(), 0xF002 | fl::C);
  EXPECT_EQ(reg(NEC_CS), HANDLER_CS);
  EXPECT_EQ(reg(NEC_IP), 0);
}

// STI, POPF and IRET that set IF let one more instruction run before a
// pending interrupt is taken (the interrupt shadow).
TEST_F(RunLoop, EiTakesPendingInterruptAfterTheNextInstruction) {
  load({0xFB, 0x40, 0x40});  // STI; INC AX; INC AX
  install_halting_handler(0x10 + INT_VECTOR_VBLANK);
  pend_interrupt(INT_VBLANK, 0x10);
  EXPECT_EQ(step(), 4);
  EXPECT_FALSE(in_handler());
  EXPECT_EQ(step(), 1 + 40);  // the INC, then the entry of a requested interrupt
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(ram_word(STACK_TOP - 6), 2);  // returns to the second INC
  EXPECT_EQ(reg(NEC_AX), 1);
}

TEST_F(RunLoop, SecondStiEndsTheShadowWithoutOneOfItsOwn) {
  load({0xFB, 0xFB, 0x40});  // STI; STI; INC AX
  install_halting_handler(0x10 + INT_VECTOR_VBLANK);
  pend_interrupt(INT_VBLANK, 0x10);
  step();
  EXPECT_EQ(step(), 4 + 40);
  EXPECT_EQ(ram_word(STACK_TOP - 6), 2);  // returns to the INC
}

TEST_F(RunLoop, PopfSettingIfDeliversPendingInterruptAfterTheNextInstruction) {
  load({0x68, 0x00, 0x02, 0x9D, 0x40, 0x40});  // PUSH 0x0200; POPF; INC AX; INC AX
  install_halting_handler(0x10 + INT_VECTOR_HTIMER);
  pend_interrupt(INT_HTIMER, 0x10);
  step();
  EXPECT_EQ(step(), 3);
  EXPECT_FALSE(in_handler());
  EXPECT_EQ(step(), 1 + 40);
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(ram_word(STACK_TOP - 6), 5);
}

TEST_F(RunLoop, FlagsWriteFromMachineDeliversPendingInterrupt) {
  load({0x90});
  install_halting_handler(0x10 + INT_VECTOR_LINE_MATCH);
  pend_interrupt(INT_LINE_MATCH, 0x10);
  set(NEC_FLAGS, fl::I);
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(reg(NEC_SP), STACK_TOP - 6);
}

TEST_F(RunLoop, IretRestoresFlagsAndTakesPendingInterrupt) {
  // The handler returns with IRET to a frame whose flags have IF set while
  // another cause is pending: it is taken after the instruction IRET
  // returns to.
  load({0x90});
  set_ram_word(STACK_TOP - 6, 0x0042);          // IP
  set_ram_word(STACK_TOP - 4, CODE_SEGMENT);    // CS
  set_ram_word(STACK_TOP - 2, fl::I | fl::Z);   // flags
  set(NEC_SP, STACK_TOP - 6);
  ram(CODE_SEGMENT * 16u + 0x80) = 0xCF;        // IRET
  set(NEC_IP, 0x80);
  ram(CODE_SEGMENT * 16u + 0x42) = 0x40;        // INC AX
  install_halting_handler(0x10 + INT_VECTOR_VTIMER);
  pend_interrupt(INT_VTIMER, 0x10);
  EXPECT_EQ(step(), 10);
  EXPECT_FALSE(in_handler());
  EXPECT_EQ(step(), 1 + 40);
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(ram_word(STACK_TOP - 6), 0x0043);
  EXPECT_EQ(ram_word(STACK_TOP - 2), 0xF002 | fl::I);  // IF from the frame, the rest from the INC
}

// HLT waits for the interrupt controller's line; with IF clear a request
// ends the halt without being taken, and a HLT with one already pending
// ends at once.
// A far jump into the segment it runs in keeps the view of the code it has:
// from the copied bytes at the segment's end to its start and back, each
// instruction is read where it lies and costs what it does after a jump
// into another segment that lands on the same bytes.
TEST_F(RunLoop, FarJumpWithinItsOwnSegmentRunsOnAtTheTarget) {
  auto put = [&](uint32_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) ram(at++) = b;
  };
  put(0xFFF0, {0xEA, 0x00, 0x01, 0x00, 0x00});  // JMP FAR 0000:0100, from the segment's end
  put(0x0100, {0xB8, 0x34, 0x12});              // MOV AX, 0x1234
  put(0x0103, {0xEA, 0xF6, 0xFF, 0x00, 0x00});  // JMP FAR 0000:FFF6
  put(0xFFF6, {0xB8, 0x78, 0x56});              // MOV AX, 0x5678
  set(NEC_CS, 0);
  set(NEC_IP, 0xFFF0);
  const int sameSegment = step();
  EXPECT_EQ(reg(NEC_IP), 0x0100);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(reg(NEC_AX), 0x1234);
  EXPECT_EQ(step(), sameSegment);
  EXPECT_EQ(reg(NEC_IP), 0xFFF6);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(reg(NEC_AX), 0x5678);
  EXPECT_EQ(reg(NEC_IP), 0xFFF9);
  EXPECT_EQ(reg(NEC_CS), 0);

  put(0xFFF0, {0xEA, 0x00, 0x00, 0x10, 0x00});  // JMP FAR 0010:0000, the same bytes
  set(NEC_IP, 0xFFF0);
  EXPECT_EQ(step(), sameSegment);
  EXPECT_EQ(reg(NEC_CS), 0x0010);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(reg(NEC_AX), 0x1234);
}

TEST_F(RunLoop, HltWaitsForAnInterruptRequest) {
  load({0x40, HLT, 0x40, HLT});
  EXPECT_EQ(run(256), 256);
  EXPECT_EQ(reg(NEC_IP), 2);
  EXPECT_EQ(run(256), 256);  // nothing requested: the whole slice idles
  EXPECT_EQ(run(256), 256);
  EXPECT_EQ(reg(NEC_AX), 1);
  pend_interrupt(INT_VTIMER, 0x10);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(reg(NEC_AX), 2);
  EXPECT_EQ(step(), 12);
  EXPECT_EQ(reg(NEC_IP), 4);
}

TEST_F(RunLoop, HltWithInterruptsEnabledWakesIntoTheHandler) {
  load({HLT, 0x40});
  install_halting_handler(0x10 + INT_VECTOR_VTIMER);
  set(NEC_FLAGS, fl::I);
  run(256);
  run(256);
  EXPECT_FALSE(in_handler());
  pend_interrupt(INT_VTIMER, 0x10);
  ws_int_check(machine());  // as the line loop does before each slice
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(ram_word(STACK_TOP - 6), 1);  // the return address is after the HLT
  EXPECT_EQ(reg(NEC_AX), 0);
}

// TF: the trap (vector 1) follows each instruction that began with TF set,
// so not the POPF that sets it; the handler runs with TF clear, and the
// IRET that restores TF steps the next instruction again.
TEST_F(RunLoop, SingleStepTrapsAfterTheInstructionAfterPopf) {
  // PUSH 0x0100; POPF; INC AX; INC AX
  load({0x68, 0x00, 0x01, 0x9D, 0x40, 0x40});
  set_vector(1, HANDLER_CS, 0);
  ram(HANDLER_CS * 16u) = 0xCF;  // IRET
  step();
  step();
  EXPECT_FALSE(in_handler());
  step();  // INC AX, then the trap
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(reg(NEC_AX), 1);
  EXPECT_EQ(ram_word(STACK_TOP - 6), 5);
  EXPECT_EQ(ram_word(STACK_TOP - 2) & fl::T, fl::T);
  EXPECT_EQ(flags() & (fl::T | fl::I), 0);
  step();  // IRET restores TF
  EXPECT_FALSE(in_handler());
  step();  // INC AX, then the trap again
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(reg(NEC_AX), 2);
}

// A POPF that sets TF in the middle of a slice hands the rest of the slice
// to the careful loop, which takes the trap without losing any cycle. One
// that sets IF as well (from clear) opens the interrupt shadow too: the
// instruction in it is followed by the trap all the same.
class SingleStepSetInsideASlice : public RunLoop,
                                  public ::testing::WithParamInterface<uint16_t> {};

TEST_P(SingleStepSetInsideASlice, KeepsItsCyclesAndTrapsAfterTheNextInstruction) {
  const uint16_t popped = GetParam();
  // PUSH popped; POPF; INC AX; INC AX
  load({0x68, static_cast<uint8_t>(popped), static_cast<uint8_t>(popped >> 8), 0x9D, 0x40, 0x40});
  set_vector(1, HANDLER_CS, 0);
  ram(HANDLER_CS * 16u) = HLT;
  EXPECT_EQ(run(256), 256);
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(reg(NEC_AX), 1);
  EXPECT_EQ(ram_word(STACK_TOP - 6), 5);  // returns to the second INC
}
INSTANTIATE_TEST_SUITE_P(Flags, SingleStepSetInsideASlice,
                         ::testing::Values(uint16_t{fl::T}, uint16_t{fl::T | fl::I}));

struct SoftwareInterruptCase {
  const char* name;
  std::vector<uint8_t> code;
  std::vector<std::pair<int, int>> before;
  int vector;
  int cycles;
  uint16_t returnIp;
};

class SoftwareInterrupt : public RunLoop,
                          public ::testing::WithParamInterface<SoftwareInterruptCase> {};

// The pushed IP is always that of the next instruction, and the registers a
// failed divide would write keep their values.
TEST_P(SoftwareInterrupt, EntersItsVector) {
  const auto& c = GetParam();
  load(c.code);
  for (auto [id, value] : c.before) set(id, value);
  const int ax = reg(NEC_AX), dx = reg(NEC_DX);
  install_halting_handler(c.vector);
  EXPECT_EQ(step(), c.cycles);
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(ram_word(STACK_TOP - 6), c.returnIp);
  EXPECT_EQ(ram_word(STACK_TOP - 4), CODE_SEGMENT);
  EXPECT_EQ(reg(NEC_AX), ax);
  EXPECT_EQ(reg(NEC_DX), dx);
}

// Each costs its whole figure up to the handler's first instruction.
const SoftwareInterruptCase SOFTWARE_INTERRUPTS[] = {
    {"int_imm", {0xCD, 0x21}, {}, 0x21, 42, 2},
    {"int3", {0xCC}, {}, 3, 41, 1},
    {"into_with_overflow", {0xCE}, {{NEC_FLAGS, fl::O}}, 4, 45, 1},
    {"div_by_zero", {0xF6, 0xF3}, {{NEC_AX, 0x0400}}, 0, 49, 2},
    {"div_quotient_overflow", {0xF6, 0xF3}, {{NEC_AX, 0x0400}, {NEC_BX, 2}}, 0, 49, 2},
    {"div_word_quotient_overflow", {0xF7, 0xF3}, {{NEC_DX, 0x10}, {NEC_BX, 0x10}}, 0, 49, 2},
    {"idiv_byte_minus_32768_by_minus_1", {0xF6, 0xFB}, {{NEC_AX, 0x8000}, {NEC_BX, 0xFF}}, 0, 52,
     2},
    {"idiv_word_80000000_by_ffff", {0xF7, 0xFB},
     {{NEC_DX, 0x8000}, {NEC_AX, 0}, {NEC_BX, 0xFFFF}}, 0, 52, 2},
    {"idiv_word_by_zero", {0xF7, 0xFB}, {{NEC_DX, 1}}, 0, 52, 2},
    // The bounds are the instruction's own bytes read as data: DS:0x1000
    // holds 62 07 (0x0762) and DS:0x1002 holds 90 90 (0x9090).
    {"bound_below_range", {0x62, 0x07, 0x90, 0x90}, {{NEC_BX, 0x1000}, {NEC_AX, 0x0700}}, 5, 53,
     2},
    {"bound_above_range", {0x62, 0x07, 0x90, 0x90}, {{NEC_BX, 0x1000}, {NEC_AX, 0x9091}}, 5, 53,
     2},
};
INSTANTIATE_TEST_SUITE_P(Vectors, SoftwareInterrupt, ::testing::ValuesIn(SOFTWARE_INTERRUPTS),
                         [](const auto& info) { return std::string(info.param.name); });

// The V30MZ refuses quotients outside -127..127: a divide error that keeps AX.
TEST_F(RunLoop, IdivQuotientBelowMinus127IsTrapped) {
  load({0xF6, 0xFB});  // IDIV BL: -200 / 1
  install_halting_handler(0);
  set(NEC_AX, 0xFF38);
  set(NEC_BX, 1);
  step();
  EXPECT_TRUE(in_handler());
  EXPECT_EQ(reg(NEC_AX), 0xFF38);
  EXPECT_EQ(ram_word(STACK_TOP - 6), 2);
}

// The bounds are the code itself, compared signed: 0x0762 .. 0x4090.
TEST_F(RunLoop, BoundInRangeGoesOn) {
  load({0x62, 0x07, 0x90, 0x40});
  set(NEC_BX, 0x1000);
  set(NEC_AX, 0x4090);
  EXPECT_EQ(step(), 14);
  EXPECT_EQ(reg(NEC_CS), CODE_SEGMENT);
  EXPECT_EQ(reg(NEC_IP), 2);
}

TEST_F(RunLoop, NecSetRegIgnoresUnknownIdsAndKeepsTheFurtherWord) {
  nec_set_reg(machine(), 0, 0x1234);
  nec_set_reg(machine(), 16, 0x1234);
  nec_set_reg(machine(), NEC_VECTOR, 0x5678);
  EXPECT_EQ(nec_get_reg(machine(), NEC_VECTOR), 0x5678);
  EXPECT_EQ(reg(NEC_AX), 0);
}

}  // namespace
