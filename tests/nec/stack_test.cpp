// Stack instructions, calls and returns, flag transfers through the stack,
// and stacks placed at the very top of internal RAM.
#include "core/nec/registers.h"
#include "cpu_fixture.h"

namespace {

class Stack : public CpuTest {};

// FF /6 with SP stores what 0x54 stores: SP after its decrement.
TEST_F(Stack, PushSpPushesTheDecrementedValueInBothForms) {
  load({0x54, 0xFF, 0xF4});  // PUSH SP; PUSH SP through r/m16
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(ram_word(0x1FFE), 0x1FFE);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(ram_word(0x1FFC), 0x1FFC);
  EXPECT_EQ(reg(NEC_SP), 0x1FFC);
}

TEST_F(Stack, PopSpLoadsThePoppedWord) {
  set_ram_word(STACK_TOP, 0x1234);
  load({0x5C});
  step();
  EXPECT_EQ(reg(NEC_SP), 0x1234);
}

TEST_F(Stack, PushaPopaRestoresAllButTheSavedSp) {
  load({0x60, 0x61});
  const int values[] = {0x1111, 0x2222, 0x3333, 0x4444, STACK_TOP, 0x6666, 0x7777, 0x8888};
  const int ids[] = {NEC_AX, NEC_CX, NEC_DX, NEC_BX, NEC_SP, NEC_BP, NEC_SI, NEC_DI};
  for (int i = 0; i < 8; ++i) set(ids[i], values[i]);
  EXPECT_EQ(step(), 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ram_word(STACK_TOP - 2 * (i + 1)), values[i]);
  for (int i = 0; i < 8; ++i) {
    if (ids[i] != NEC_SP) set(ids[i], 0);
  }
  set_ram_word(STACK_TOP - 10, 0xDEAD);  // the saved SP is skipped
  EXPECT_EQ(step(), 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(reg(ids[i]), values[i]) << i;
}

TEST_F(Stack, EnterWithoutLevelsIsPushBpMovSub) {
  load({0xC8, 0x04, 0x00, 0x00});
  set(NEC_BP, 0xABCD);
  EXPECT_EQ(step(), 8);
  EXPECT_EQ(ram_word(0x1FFE), 0xABCD);
  EXPECT_EQ(reg(NEC_BP), 0x1FFE);
  EXPECT_EQ(reg(NEC_SP), 0x1FFA);
}

TEST_F(Stack, EnterLevel3CopiesTwoWordsThroughTheOldBp) {
  // The copies are read at SS:BP-2 and SS:BP-4 of the old BP and pushed
  // after the saved BP, then the new frame pointer, then the locals.
  load({0xC8, 0x04, 0x00, 0x03});
  set(NEC_BP, 0x1800);
  set_ram_word(0x17FE, 0x1111);
  set_ram_word(0x17FC, 0x2222);
  EXPECT_EQ(step(), 8 + 2 * 4);
  EXPECT_EQ(ram_word(0x1FFE), 0x1800);
  EXPECT_EQ(reg(NEC_BP), 0x1FFE);
  EXPECT_EQ(ram_word(0x1FFC), 0x1111);
  EXPECT_EQ(ram_word(0x1FFA), 0x2222);
  EXPECT_EQ(ram_word(0x1FF8), 0x1FFE);  // the new frame pointer
  EXPECT_EQ(reg(NEC_SP), 0x1FF4);
}

TEST_F(Stack, LeaveUndoesEnter) {
  load({0xC8, 0x10, 0x00, 0x00, 0xC9});
  set(NEC_BP, 0x4321);
  step();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(reg(NEC_BP), 0x4321);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP);
}

TEST_F(Stack, FarCallPushesCsThenIpAndRetfPopsIpThenCs) {
  load({0x9A, 0x10, 0x00, 0x00, 0x01});  // CALL 0100:0010
  ram(CODE_SEGMENT * 16u + 0x10) = 0xCB;    // RETF
  EXPECT_EQ(step(), 10);  // no refill charge of its own
  EXPECT_EQ(ram_word(0x1FFE), CODE_SEGMENT);
  EXPECT_EQ(ram_word(0x1FFC), 5);
  EXPECT_EQ(reg(NEC_IP), 0x10);
  EXPECT_EQ(step(), 8);
  EXPECT_EQ(reg(NEC_IP), 5);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP);
}

TEST_F(Stack, RetWithImmediateDropsArguments) {
  set_ram_word(0x1FF0, 0x0042);
  set(NEC_SP, 0x1FF0);
  load({0xC2, 0x04, 0x00});
  EXPECT_EQ(step(), 6);
  EXPECT_EQ(reg(NEC_IP), 0x42);
  EXPECT_EQ(reg(NEC_SP), 0x1FF6);
}

TEST_F(Stack, NearCallAndIndirectCalls) {
  load({0xE8, 0x10, 0x00});
  EXPECT_EQ(step(), 5);
  EXPECT_EQ(reg(NEC_IP), 0x13);
  EXPECT_EQ(ram_word(0x1FFE), 3);

  // CALL FAR [BX]: pointer 0x2345:0x0010 at DS:0x0500.
  set_ram_word(0x0500, 0x0010);
  set_ram_word(0x0502, 0x2345);
  load({0xFF, 0x1F});
  set(NEC_BX, 0x0500);
  set(NEC_SP, STACK_TOP);
  EXPECT_EQ(step(), 14);
  EXPECT_EQ(reg(NEC_CS), 0x2345);
  EXPECT_EQ(reg(NEC_IP), 0x0010);
  EXPECT_EQ(ram_word(0x1FFE), CODE_SEGMENT);
  EXPECT_EQ(ram_word(0x1FFC), 2);
}

// PUSH of a segment register costs 2 and POP 3, ES as the others.
TEST_F(Stack, SegmentPushesAndPops) {
  load({0x06, 0x07, 0x1E, 0x1F, 0x0E, 0x16, 0x17});
  set(NEC_ES, 0x1234);
  set(NEC_DS, 0x5678);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(ram_word(0x1FFE), CODE_SEGMENT);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(reg(NEC_ES), 0x1234);
  EXPECT_EQ(reg(NEC_DS), 0x5678);
  EXPECT_EQ(machine().cpu.no_interrupt, 1);  // POP SS
}

TEST_F(Stack, PushfPopfRoundTripDropsUndefinedBits) {
  load({0x68, 0xFF, 0xFE, 0x9D, 0x9C});  // PUSH 0xFEFF; POPF; PUSHF (TF stays clear)
  step();
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(machine().cpu.I.MF, 1);
  EXPECT_EQ(step(), 2);
  // Bits 1 and 12-15 always read 1, bits 3 and 5 always 0.
  EXPECT_EQ(ram_word(0x1FFE), 0xFED7);
}

TEST_F(Stack, SahfAndPopfKeepTheModeFlag) {
  load({0x9E, 0x6A, 0x00, 0x9D, 0x9C});  // SAHF; PUSH 0; POPF; PUSHF
  set(NEC_AX, 0xFF00);
  step();
  EXPECT_EQ(machine().cpu.I.MF, 1);
  step();
  step();
  step();
  EXPECT_EQ(machine().cpu.I.MF, 1);
  EXPECT_EQ(ram_word(0x1FFE), 0xF002);
}

TEST_F(Stack, PopToMemoryAndImmediatePushes) {
  load({0x6A, 0x80, 0x8F, 0x06, 0x00, 0x05});  // PUSH -128; POP [0x0500]
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(ram_word(0x0500), 0xFF80);
  EXPECT_EQ(reg(NEC_SP), STACK_TOP);
}

// A word pushed at SP = 0xFFFF has its high byte at SS:0000, never past the
// RAM buffer.
TEST_F(Stack, WordAtStackOffsetFfffWrapsToTheSegmentStart) {
  load({0x50, 0x5B});  // PUSH AX; POP BX
  set(NEC_SP, 0x0001);
  set(NEC_AX, 0xBBAA);
  step();
  EXPECT_EQ(reg(NEC_SP), 0xFFFF);
  EXPECT_EQ(ram(0xFFFF), 0xAA);
  EXPECT_EQ(ram(0x0000), 0xBB);
  EXPECT_EQ(machine().ws.sram[0], 0x00);
  step();
  EXPECT_EQ(reg(NEC_BX), 0xBBAA);
}

// A near call splits its return address the same way, and RET joins it
// again; both still jump and cost what they do with the stack in one piece.
TEST_F(Stack, NearCallWithItsReturnAddressAtStackOffsetFfff) {
  load({0xE8, 0x10, 0x00});
  set(NEC_SP, 0x0001);
  ram(0x0000) = 0xEE;
  EXPECT_EQ(step(), 5);
  EXPECT_EQ(reg(NEC_IP), 0x13);
  EXPECT_EQ(reg(NEC_SP), 0xFFFF);
  EXPECT_EQ(ram(0xFFFF), 0x03);
  EXPECT_EQ(ram(0x0000), 0x00);
  ram(CODE_SEGMENT * 16u + 0x13) = 0xC3;  // RET reads it back the same way
  EXPECT_EQ(step(), 6);
  EXPECT_EQ(reg(NEC_IP), 0x03);
  EXPECT_EQ(reg(NEC_SP), 0x0001);
}

TEST_F(Stack, StackAboveRamReadsAndWritesThroughTheBanks) {
  load({0x50, 0x58});  // PUSH AX; POP AX: SS:SP in the image banks
  set(NEC_SS, 0xF000);
  set(NEC_SP, 0x0100);
  set(NEC_AX, 0x1234);
  step();
  step();
  EXPECT_EQ(reg(NEC_AX), 0xA5A5);  // image bytes: the push went nowhere
  set(NEC_SS, 0x1000);            // SRAM window
  load({0x50, 0x5B});
  step();
  step();
  EXPECT_EQ(machine().ws.sram[0x00FE], 0xA5);
  EXPECT_EQ(reg(NEC_BX), 0xA5A5);
}

}  // namespace
