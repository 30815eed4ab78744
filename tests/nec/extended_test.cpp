// The NEC extensions: packed-decimal strings and instruction lengths.
#include <cstring>
#include <string>

#include "cpu_fixture.h"

namespace {

// Segment 0x0300 starts at linear 0x3000, so the two strings lie at 0x3100 and 0x3200. The test
// reaches them through RAM directly with the same sum.
constexpr uint16_t SOURCE = 0x0100;       // DS:SI with DS = 0x0300
constexpr uint16_t DESTINATION = 0x0200;  // ES:DI with ES = 0x0300

// One packed-decimal run. cl counts digits, two to a byte, and the size of result sets how many
// destination bytes are compared.
struct BcdCase {
  const char* name;
  uint8_t op;  // 0x20 ADD4S, 0x22 SUB4S, 0x26 CMP4S
  int cl;
  std::vector<uint8_t> source, destination;  // least significant byte first
  std::vector<uint8_t> result;
  bool carry, zero;
};

// GoogleTest finds this overload by argument lookup and prints the case name on failure, not a
// dump of the struct's bytes.
void PrintTo(const BcdCase& c, std::ostream* os) { *os << c.name; }

class PackedDecimal : public CpuTest, public ::testing::WithParamInterface<BcdCase> {};

TEST_P(PackedDecimal, ResultCarryAndZero) {
  const auto& c = GetParam();
  set(NEC_DS, 0x0300);
  set(NEC_ES, 0x0300);
  set(NEC_SI, SOURCE);
  set(NEC_DI, DESTINATION);
  set(NEC_CX, c.cl);
  set(NEC_FLAGS, c.zero ? 0 : fl::Z);  // the opposite of what is expected
  std::memcpy(&pWS->ram[0x3000 + SOURCE], c.source.data(), c.source.size());
  std::memcpy(&pWS->ram[0x3000 + DESTINATION], c.destination.data(), c.destination.size());
  load({0x0F, c.op});
  // The cost is 7 cycles for every row, whatever CL holds, even 0.
  EXPECT_EQ(step(), 7);
  EXPECT_EQ(reg(NEC_IP), 2);
  // For CMP4S the expected result equals the initial destination, so this loop shows that nothing
  // was written: 00 - 01 would have stored 99.
  for (size_t i = 0; i < c.result.size(); ++i) {
    EXPECT_EQ(pWS->ram[0x3000 + DESTINATION + i], c.result[i]) << i;
  }
  EXPECT_EQ((flags() & fl::C) != 0, c.carry);
  EXPECT_EQ((flags() & fl::Z) != 0, c.zero);
  // The instruction walks both strings, yet SI, DI and CX must come back unchanged.
  EXPECT_EQ(reg(NEC_SI), SOURCE);
  EXPECT_EQ(reg(NEC_DI), DESTINATION);
  EXPECT_EQ(reg(NEC_CX), c.cl);
}

// Bytes run from the low end: 0199 + 0001 = 0200 is stored as 00 02. An odd CL takes in the whole
// last byte, so CL = 3 still adds two bytes, 0202 + 0101 = 0303.
const BcdCase BCD_CASES[] = {
    {"add4s_0199_plus_0001", 0x20, 4, {0x01, 0x00}, {0x99, 0x01}, {0x00, 0x02}, false, false},
    {"add4s_9999_plus_0001", 0x20, 4, {0x01, 0x00}, {0x99, 0x99}, {0x00, 0x00}, true, true},
    {"add4s_odd_digit_count_rounds_up", 0x20, 3, {0x01, 0x01}, {0x02, 0x02}, {0x03, 0x03}, false,
     false},
    {"add4s_cl_0_does_nothing", 0x20, 0, {0x11}, {0x22}, {0x22}, false, true},
    {"sub4s_00_minus_01", 0x22, 1, {0x01}, {0x00}, {0x99}, true, false},
    {"sub4s_borrow_through_bytes", 0x22, 4, {0x01, 0x00}, {0x00, 0x01}, {0x99, 0x00}, false,
     false},
    {"cmp4s_leaves_destination", 0x26, 2, {0x01}, {0x00}, {0x00}, true, false},
    {"cmp4s_equal", 0x26, 2, {0x42}, {0x42}, {0x42}, false, true},
};
// The name becomes part of the test name, so it must be unique in the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Strings, PackedDecimal, ::testing::ValuesIn(BCD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  const char* name;
  std::vector<uint8_t> code;
  // IP after the step, which counts the NOP that a zero-cost form runs on into: 0F E0 12 is three
  // bytes, but the row says 4.
  int length;
  int cycles;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class ExtendedLength : public CpuTest, public ::testing::WithParamInterface<LengthCase> {};

// Each form is followed by NOPs: zero-cost forms run on into one of them,
// which adds its 1 cycle.
TEST_P(ExtendedLength, ConsumesItsBytes) {
  const auto& c = GetParam();
  std::vector<uint8_t> code = c.code;
  code.resize(code.size() + 4, 0x90);
  load(code);
  EXPECT_EQ(step(), c.cycles);
  EXPECT_EQ(reg(NEC_IP), c.length);
}

// For memory operands the length includes the displacement: 0F 10 87 00 10 has a ModRM byte with a
// 16-bit displacement, five bytes in all.
const LengthCase LENGTHS[] = {
    {"unlisted_second_byte", {0x0F, 0x00}, 3, 1},
    {"e0_skips_one_more", {0x0F, 0xE0, 0x12}, 4, 1},
    {"31_skips_one_more", {0x0F, 0x31, 0x12}, 4, 1},
    {"33_skips_one_more", {0x0F, 0x33, 0x12}, 4, 1},
    {"f0_skips_one_more", {0x0F, 0xF0, 0x12}, 4, 1},
    {"ff_skips_one_more", {0x0F, 0xFF, 0x12}, 4, 1},
    {"92_costs_2", {0x0F, 0x92}, 2, 2},
    {"test1_memory_d16", {0x0F, 0x10, 0x87, 0x00, 0x10}, 5, 3},
    {"set1_memory_immediate_after_displacement", {0x0F, 0x1D, 0x47, 0x10, 0x03}, 5, 5},
    {"ror4_memory", {0x0F, 0x2A, 0x06, 0x00, 0x30}, 5, 13},
    {"add4s", {0x0F, 0x20}, 2, 7},
};
INSTANTIATE_TEST_SUITE_P(Forms, ExtendedLength, ::testing::ValuesIn(LENGTHS),
                         [](const auto& info) { return std::string(info.param.name); });

// ESC takes its ModRM byte but not the displacement that byte would call for, so 34 12 runs next:
// 0x0F XOR 0x12 = 0x1D.
TEST_F(CpuTest, EscapeSkipsOneByteAndRunsTheRestAsCode) {
  load({0xD8, 0x06, 0x34, 0x12});  // ESC, then XOR AL, 0x12
  set(NEC_AX, 0x0F);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(reg(NEC_AX), 0x1D);
  EXPECT_EQ(reg(NEC_IP), 4);
}

TEST_F(CpuTest, BitOperationsOnMemoryWriteBack) {
  load({0x0F, 0x16, 0x07, 0x0F, 0x1B, 0x07, 0x0F});  // NOT1 [BX], CL; CLR1 word [BX], 15
  set(NEC_BX, 0x0400);
  set(NEC_CX, 9);
  // The byte form uses only the low three bits of CL: 9 selects bit 1, turning 0x00 into 0x02. Bit
  // 15 of the word is the top bit of the byte at 0x0401.
  pWS->ram[0x0400] = 0x00;
  pWS->ram[0x0401] = 0x80;
  EXPECT_EQ(step(), 4);
  EXPECT_EQ(pWS->ram[0x0400], 0x02);
  EXPECT_EQ(step(), 6);
  EXPECT_EQ(pWS->ram[0x0401], 0x00);
  EXPECT_EQ(pWS->ram[0x0400], 0x02);
}

}  // namespace
