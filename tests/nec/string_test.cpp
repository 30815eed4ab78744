// String instructions and the four repeat prefixes: conditions, costs,
// segment overrides and the word forms at the end of a segment.
#include <cstring>
#include <string>

#include "cpu_fixture.h"

namespace {

constexpr uint16_t DATA_SEGMENT = 0x0300;   // DS, linear 0x3000
constexpr uint16_t EXTRA_SEGMENT = 0x0400;  // ES, linear 0x4000

class Strings : public CpuTest {
 protected:
  void SetUp() override {
    CpuTest::SetUp();
    set(NEC_DS, DATA_SEGMENT);
    set(NEC_ES, EXTRA_SEGMENT);
  }
  uint8_t* source() { return &ram(DATA_SEGMENT * 16u); }
  uint8_t* destination() { return &ram(EXTRA_SEGMENT * 16u); }
};

struct RepeatCase {
  const char* name;
  std::vector<uint8_t> code;
  int cx;
  uint16_t flagsBefore;
  int cycles;
  int cxAfter;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatCost : public Strings, public ::testing::WithParamInterface<RepeatCase> {};

// Source, destination and AL all hold zeros, so every comparison is equal.
TEST_P(RepeatCost, ChargesSetupAndIterations) {
  const auto& c = GetParam();
  load(c.code);
  set(NEC_CX, c.cx);
  set(NEC_FLAGS, c.flagsBefore);
  EXPECT_EQ(step(), c.cycles);
  EXPECT_EQ(reg(NEC_CX), c.cxAfter);
  EXPECT_EQ(reg(NEC_IP), static_cast<int>(c.code.size()));
}

using namespace fl;

// A repetition costs 5, then each element its own figure: MOVS 7, CMPS 10,
// SCAS 9, LODS, STOS, INS and OUTS 6; prefixes cost nothing, and REPNE
// repeats the instructions that compare nothing as REP does.
const RepeatCase REPEAT_COSTS[] = {
    {"rep_movsb_cx_0", {0xF3, 0xA4}, 0, 0, 5, 0},
    {"rep_movsb_cx_3", {0xF3, 0xA4}, 3, 0, 5 + 3 * 7, 0},
    {"repne_movsb_cx_3", {0xF2, 0xA4}, 3, 0, 5 + 3 * 7, 0},
    // 0x64 and 0x65 are no REPNC/REPC prefixes: one-byte no-operations.
    {"byte_64_is_no_prefix", {0x64}, 5, C, 1, 5},
    {"byte_65_is_no_prefix", {0x65}, 5, 0, 1, 5},
    {"cs_override_inside_rep", {0xF3, 0x2E, 0xA4}, 4, 0, 5 + 4 * 7, 0},
    {"rep_before_nop_runs_it_once", {0xF3, 0x90}, 7, 0, 1, 7},
    {"repe_cmpsw_equal_runs_out", {0xF3, 0xA7}, 2, 0, 5 + 2 * 10, 0},
    {"repne_cmpsb_equal_stops_at_once", {0xF2, 0xA6}, 4, 0, 5 + 10, 3},
    {"repe_scasb_equal_runs_out", {0xF3, 0xAE}, 4, 0, 5 + 4 * 9, 0},
    {"repne_scasw_equal_stops_at_once", {0xF2, 0xAF}, 3, 0, 5 + 9, 2},
    {"rep_stosw", {0xF3, 0xAB}, 2, 0, 5 + 2 * 6, 0},
    {"rep_lodsb", {0xF3, 0xAC}, 2, 0, 5 + 2 * 6, 0},
    {"repne_insb", {0xF2, 0x6C}, 2, 0, 5 + 2 * 6, 0},
    {"rep_insw", {0xF3, 0x6D}, 2, 0, 5 + 2 * 6, 0},
    {"repne_outsb", {0xF2, 0x6E}, 2, 0, 5 + 2 * 6, 0},
    {"rep_outsw", {0xF3, 0x6F}, 2, 0, 5 + 2 * 6, 0},
};
INSTANTIATE_TEST_SUITE_P(Prefixes, RepeatCost, ::testing::ValuesIn(REPEAT_COSTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Strings, SingleInstructionCosts) {
  const std::pair<uint8_t, int> costs[] = {{0x6C, 5}, {0x6D, 5}, {0x6E, 5}, {0x6F, 5},
                                           {0xA4, 5}, {0xA5, 5}, {0xA6, 6}, {0xA7, 6},
                                           {0xAA, 3}, {0xAB, 3}, {0xAC, 3}, {0xAD, 3},
                                           {0xAE, 4}, {0xAF, 4}};
  for (auto [op, cycles] : costs) {
    load({op});
    set(NEC_SI, 0);
    set(NEC_DI, 0);
    EXPECT_EQ(step(), cycles) << std::hex << int(op);
  }
}

// A single LODS or STOS moves its one value and steps its index register
// by the element size, up or down with DF.
TEST_F(Strings, SingleLodsAndStosStepTheirIndexWithDf) {
  struct Case {
    uint8_t op;
    bool down;
    int index;      // NEC_SI or NEC_DI
    int after;      // from 0x10
    int ax;         // AX after, from 0x5678
    uint16_t dest;  // the destination word at 0x10 after, from 0
  };
  const Case cases[] = {
      {0xAC, false, NEC_SI, 0x11, 0x5634, 0}, {0xAC, true, NEC_SI, 0x0F, 0x5634, 0},
      {0xAD, false, NEC_SI, 0x12, 0x1234, 0}, {0xAD, true, NEC_SI, 0x0E, 0x1234, 0},
      {0xAA, false, NEC_DI, 0x11, 0x5678, 0x0078}, {0xAA, true, NEC_DI, 0x0F, 0x5678, 0x0078},
      {0xAB, false, NEC_DI, 0x12, 0x5678, 0x5678}, {0xAB, true, NEC_DI, 0x0E, 0x5678, 0x5678}};
  for (const Case& c : cases) {
    load({c.op});
    set(NEC_FLAGS, c.down ? fl::D : 0);
    set(NEC_SI, 0x10);
    set(NEC_DI, 0x10);
    set(NEC_AX, 0x5678);
    source()[0x10] = 0x34;
    source()[0x11] = 0x12;
    destination()[0x10] = 0;
    destination()[0x11] = 0;
    step();
    SCOPED_TRACE(testing::Message() << std::hex << int(c.op) << (c.down ? " down" : " up"));
    EXPECT_EQ(reg(c.index), c.after);
    EXPECT_EQ(reg(NEC_AX), c.ax);
    EXPECT_EQ(destination()[0x10] | (destination()[0x11] << 8), c.dest);
  }
}

TEST_F(Strings, RepMovsbCopiesForwardAndMovswBackward) {
  std::memcpy(source(), "abc", 3);
  load({0xF3, 0xA4});
  set(NEC_CX, 3);
  step();
  EXPECT_EQ(std::memcmp(destination(), "abc", 3), 0);
  EXPECT_EQ(reg(NEC_SI), 3);
  EXPECT_EQ(reg(NEC_DI), 3);

  load({0xA5});
  set(NEC_FLAGS, fl::D);
  set(NEC_SI, 0x10);
  set(NEC_DI, 0x20);
  source()[0x10] = 0x34;
  source()[0x11] = 0x12;
  step();
  EXPECT_EQ(destination()[0x20], 0x34);
  EXPECT_EQ(destination()[0x21], 0x12);
  EXPECT_EQ(reg(NEC_SI), 0x0E);
  EXPECT_EQ(reg(NEC_DI), 0x1E);
}

TEST_F(Strings, RepeCmpsbStopsAtFirstDifference) {
  std::memcpy(source(), "ABCD", 4);
  std::memcpy(destination(), "ABXD", 4);
  load({0xF3, 0xA6});
  set(NEC_CX, 4);
  step();
  EXPECT_EQ(reg(NEC_CX), 1);
  EXPECT_EQ(reg(NEC_SI), 3);
  EXPECT_FALSE(flags() & fl::Z);
  EXPECT_TRUE(flags() & fl::C);  // 'C' - 'X' borrows
}

TEST_F(Strings, RepneScasbFindsTheFirstZero) {
  std::memcpy(destination(), "xyz\0w", 5);
  load({0xF2, 0xAE});
  set(NEC_CX, 10);
  set(NEC_AX, 0);
  step();
  EXPECT_EQ(reg(NEC_DI), 4);
  EXPECT_EQ(reg(NEC_CX), 6);
  EXPECT_TRUE(flags() & fl::Z);
}

TEST_F(Strings, OverrideMovesLodsSourceButNotStosDestination) {
  destination()[0] = 0x77;
  load({0x26, 0xAC});  // ES: LODSB
  step();
  EXPECT_EQ(reg(NEC_AX) & 0xFF, 0x77);

  load({0x2E, 0xAA});  // CS: STOSB
  set(NEC_DI, 1);
  set(NEC_AX, 0x55);
  EXPECT_EQ(step(), 3);  // the prefix costs nothing
  EXPECT_EQ(destination()[1], 0x55);
}

TEST_F(Strings, OverrideBeforeOrInsideRepeatAppliesToTheWholeRepetition) {
  load({0xF3, 0x2E, 0xA4, 'w', 'o', 'n', 'd'});  // REP CS: MOVSB
  set(NEC_SI, 3);
  set(NEC_CX, 4);
  EXPECT_EQ(step(), 5 + 4 * 7);
  EXPECT_EQ(std::memcmp(destination(), "wond", 4), 0);

  load({0x2E, 0xF3, 0xA4, 'k', 'e', 's', 't'});  // CS: REP MOVSB
  set(NEC_SI, 3);
  set(NEC_DI, 0);
  set(NEC_CX, 4);
  EXPECT_EQ(step(), 5 + 4 * 7);
  EXPECT_EQ(std::memcmp(destination(), "kest", 4), 0);
  // The prefix ended with the instruction.
  load({0xAC});
  set(NEC_SI, 0);
  source()[0] = 0x42;
  step();
  EXPECT_EQ(reg(NEC_AX) & 0xFF, 0x42);
}

TEST_F(Strings, WordsAtSegmentEnd) {
  // A word at offset 0xFFFF has its second byte at offset 0 of the same
  // segment, for STOSW as for INSW.
  set(NEC_ES, 0);
  load({0xAB});
  set(NEC_DI, 0xFFFF);
  set(NEC_AX, 0xBBAA);
  step();
  EXPECT_EQ(ram(0xFFFF), 0xAA);
  EXPECT_EQ(ram(0x0000), 0xBB);
  EXPECT_EQ(machine().ws.sram[0], 0x00);
  EXPECT_EQ(reg(NEC_DI), 0x0001);

  machine().ws.ioPorts[0x00] = 0x2A;  // port 0x00 keeps six bits
  load({0x6D});
  set(NEC_DI, 0xFFFF);
  set(NEC_DX, 0x00FF);  // ports 0xFF, then 0x00
  step();
  EXPECT_EQ(ram(0xFFFF), 0xD1);
  EXPECT_EQ(ram(0x0000), 0x2A);
}

// A repetition longer than the slice stops after the element that spends
// the slice and goes on in the next one from its first prefix byte, without
// its start-up cost again; the overrun of each slice is taken from the next.
TEST_F(Strings, LongRepetitionSpansSlicesElementByElement) {
  load({0x2E, 0xF3, 0xAB});  // CS: REP STOSW
  set(NEC_CX, 0x1000);
  EXPECT_EQ(run(256), 5 + 42 * 6);  // 251 left after the start-up: 42 elements
  EXPECT_EQ(reg(NEC_CX), 0x1000 - 42);
  EXPECT_EQ(reg(NEC_IP), 0);
  EXPECT_EQ(nec_execute(machine(), 256), 43 * 6);  // 255 after the overrun of 1
  EXPECT_EQ(reg(NEC_CX), 0x1000 - 85);
  while (reg(NEC_IP) == 0) nec_execute(machine(), 256);
  EXPECT_EQ(reg(NEC_CX), 0);
  EXPECT_EQ(reg(NEC_DI), 0x2000);
}

// An interrupt taken between two slices of a repetition returns to its
// first prefix byte, and the repetition then starts afresh with what is left.
TEST_F(Strings, InterruptedRepetitionResumesFromItsFirstPrefix) {
  load({0x26, 0xF3, 0xA4});  // ES: REP MOVSB
  set_vector(0x20, CODE_SEGMENT, 0x80);
  ram(CODE_SEGMENT * 16u + 0x80) = 0xCF;  // IRET
  set(NEC_CX, 100);
  set(NEC_FLAGS, fl::I);
  EXPECT_EQ(run(50), 5 + 7 * 7);  // the seventh element spends the slice
  EXPECT_EQ(reg(NEC_CX), 93);
  EXPECT_EQ(nec_int(machine(), 0x20 * 4), 1);  // 40 cycles, taken from the next slice
  EXPECT_EQ(ram_word(STACK_TOP - 6), 0);  // the pushed IP: the ES prefix
  // IRET, then the whole start-up again and the 93 elements left
  EXPECT_EQ(nec_execute(machine(), 4 + 40 + 10 + 5 + 93 * 7), 10 + 5 + 93 * 7);
  EXPECT_EQ(reg(NEC_CX), 0);
  EXPECT_EQ(reg(NEC_IP), 3);
}

TEST_F(Strings, InAxReadsPortAndNextWithinPortSpace) {
  machine().ws.ioPorts[0x00] = 0x2A;  // port 0x00 keeps six bits
  load({0xE5, 0xFF});
  EXPECT_EQ(step(), 7);
  EXPECT_EQ(reg(NEC_AX), 0x2AD1);
}

}  // namespace
