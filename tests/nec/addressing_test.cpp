// Effective addresses: every mode with its default segment, 16-bit offset
// wrap, segment overrides and their lifetime, and words across a segment end.
#include <algorithm>
#include <iterator>
#include <string>

#include "cpu_fixture.h"
#include "core/ws/machine.h"

namespace {

constexpr uint16_t DS_VALUE = 0x0300;  // linear 0x3000
constexpr uint16_t SS_VALUE = 0x0500;  // linear 0x5000
constexpr uint16_t ES_VALUE = 0x0600;  // linear 0x6000

struct AddressCase {
  const char* name;
  std::vector<uint8_t> code;  // stores AL (0x5A) through the operand
  std::vector<std::pair<int, int>> regs;
  uint32_t linear;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class Address : public CpuTest, public ::testing::WithParamInterface<AddressCase> {
 protected:
  void SetUp() override {
    CpuTest::SetUp();
    set(NEC_DS, DS_VALUE);
    set(NEC_SS, SS_VALUE);
    set(NEC_ES, ES_VALUE);
    set(NEC_AX, 0x5A);
  }
  uint8_t at(uint32_t linear) {
    return linear < 0x10000 ? machine().ws.ram[linear] : machine().ws.sram[linear - 0x10000];
  }
};

TEST_P(Address, StoreLandsAtTheLinearAddress) {
  const auto& c = GetParam();
  load(c.code);
  for (auto [id, value] : c.regs) set(id, value);
  while (reg(NEC_IP) < static_cast<int>(c.code.size())) step();
  EXPECT_EQ(at(c.linear), 0x5A) << std::hex << c.linear;
}

const AddressCase ADDRESSES[] = {
    {"direct", {0x88, 0x06, 0x34, 0x12}, {}, 0x3000 + 0x1234},
    {"direct_with_ss_override", {0x36, 0x88, 0x06, 0x34, 0x12}, {}, 0x5000 + 0x1234},
    {"bx_si", {0x88, 0x00}, {{NEC_BX, 0x10}, {NEC_SI, 0x20}}, 0x3030},
    {"bx_di_d8", {0x88, 0x41, 0x05}, {{NEC_BX, 0x10}, {NEC_DI, 0x20}}, 0x3035},
    {"bp_si_defaults_to_ss", {0x88, 0x02}, {{NEC_BP, 0x10}, {NEC_SI, 0x20}}, 0x5030},
    {"bp_di_d16", {0x88, 0x83, 0x00, 0x01}, {{NEC_BP, 0x10}, {NEC_DI, 0x20}}, 0x5130},
    {"si_d8_negative", {0x88, 0x44, 0xF0}, {{NEC_SI, 0x20}}, 0x3010},
    {"di", {0x88, 0x05}, {{NEC_DI, 0x44}}, 0x3044},
    {"bp_d8_wraps_to_ffff", {0x88, 0x46, 0xFF}, {{NEC_BP, 0}}, 0x5000 + 0xFFFF},
    {"bp_d16", {0x88, 0x86, 0x00, 0x02}, {{NEC_BP, 0x01}}, 0x5201},
    {"bx", {0x88, 0x07}, {{NEC_BX, 0x99}}, 0x3099},
    {"bx_d16_with_es_override", {0x26, 0x88, 0x87, 0x01, 0x00}, {{NEC_BX, 0x10}}, 0x6011},
    {"bx_si_wraps_at_16_bits", {0x88, 0x00}, {{NEC_BX, 0xFFFF}, {NEC_SI, 0x0002}}, 0x3001},
    {"bp_with_ds_override", {0x3E, 0x88, 0x46, 0x00}, {{NEC_BP, 0x40}}, 0x3040},
    {"mov_moffs_with_cs_override", {0x2E, 0xA2, 0x00, 0x08}, {}, CODE_SEGMENT * 16u + 0x800},
    {"second_override_replaces_first", {0x26, 0x36, 0x88, 0x07}, {{NEC_BX, 0x70}}, 0x5070},
    {"override_ends_with_its_instruction", {0x26, 0x90, 0x88, 0x07}, {{NEC_BX, 0x71}}, 0x3071},
    {"past_ram_into_sram_window", {0x88, 0x07}, {{NEC_DS, 0x1000}, {NEC_BX, 0x0123}}, 0x10123},
};
INSTANTIATE_TEST_SUITE_P(Modes, Address, ::testing::ValuesIn(ADDRESSES),
                         [](const auto& info) { return std::string(info.param.name); });

class Operands : public CpuTest {};

// The processor adds 1 to the offset before the segment: a word at offset
// 0xFFFF has its high byte at offset 0 of the same segment.
TEST_F(Operands, WordAtSegmentEndWrapsToTheSegmentStart) {
  // MOV [0xFFFF], AX and back with DS = 0: the high byte is at 0x00000.
  load({0xA3, 0xFF, 0xFF, 0xA1, 0xFF, 0xFF});
  set(NEC_AX, 0xBBAA);
  step();
  EXPECT_EQ(machine().ws.ram[0xFFFF], 0xAA);
  EXPECT_EQ(machine().ws.ram[0x0000], 0xBB);
  EXPECT_EQ(machine().ws.sram[0], 0x00);
  set(NEC_AX, 0);
  step();
  EXPECT_EQ(reg(NEC_AX), 0xBBAA);
}

TEST_F(Operands, PoppedWordAtSegmentEndWrapsToTheSegmentStart) {
  // POP [0xFFFF] with DS = 0: the high byte goes to 0x00000, not to SRAM.
  load({0x8F, 0x06, 0xFF, 0xFF});
  set(NEC_SS, 0);
  set(NEC_SP, 0x0400);
  set_ram_word(0x0400, 0xBBAA);
  step();
  EXPECT_EQ(machine().ws.ram[0xFFFF], 0xAA);
  EXPECT_EQ(machine().ws.ram[0x0000], 0xBB);
  EXPECT_EQ(machine().ws.sram[0], 0x00);
  EXPECT_EQ(reg(NEC_SP), 0x0402);
}

TEST_F(Operands, ImmediateWordWrapsIpButNotTheLinearAddress) {
  // MOV AX, imm16 at 0000:FFFE: the immediate's high byte is at IP 0x0000.
  machine().ws.ram[0xFFFE] = 0xB8;
  machine().ws.ram[0xFFFF] = 0x34;
  machine().ws.ram[0x0000] = 0x12;
  set(NEC_CS, 0);
  set(NEC_IP, 0xFFFE);
  step();
  EXPECT_EQ(reg(NEC_AX), 0x1234);
  EXPECT_EQ(reg(NEC_IP), 0x0001);
  // At 0001:FFEE the immediate straddles linear 0x0FFFF and 0x10000.
  machine().ws.ram[0xFFFE] = 0xB8;
  machine().ws.sram[0] = 0x56;
  set(NEC_CS, 1);
  set(NEC_IP, 0xFFEE);
  step();
  EXPECT_EQ(reg(NEC_AX), 0x5634);
  // The same reached within one slice by running on from lower in the
  // segment, where the bytes are read straight from RAM.
  for (uint32_t ip = 0xFFC0; ip < 0xFFEE; ++ip) ram(0x10 + ip) = 0x90;  // NOP
  set(NEC_AX, 0);
  set(NEC_IP, 0xFFC0);
  EXPECT_EQ(run(0xFFEE - 0xFFC0 + 1), 0xFFEE - 0xFFC0 + 1);
  EXPECT_EQ(reg(NEC_AX), 0x5634);
  EXPECT_EQ(reg(NEC_IP), 0xFFF1);
}

TEST_F(Operands, LesReadsItsSegmentWithinTheSameBank) {
  // LES AX, [0xFFFE] with DS = 0: the offset word at 0xFFFE, the segment
  // word at 0x0000 of the same bank (not 0x10000).
  set_ram_word(0xFFFE, 0x1234);
  set_ram_word(0x0000, 0x5678);
  machine().ws.sram[0] = 0xEE;
  load({0xC4, 0x06, 0xFE, 0xFF});
  EXPECT_EQ(step(), 6);
  EXPECT_EQ(reg(NEC_AX), 0x1234);
  EXPECT_EQ(reg(NEC_ES), 0x5678);
}

TEST_F(Operands, ReadModifyWriteUsesOneAddress) {
  // ADD [BX+d8], AL decodes its displacement once: the byte after it runs next.
  load({0x00, 0x47, 0x10, 0x40});
  set(NEC_BX, 0x0500);
  set(NEC_AX, 0x03);
  machine().ws.ram[0x0510] = 0x04;
  EXPECT_EQ(step(), 3);
  EXPECT_EQ(machine().ws.ram[0x0510], 0x07);
  step();
  EXPECT_EQ(reg(NEC_AX), 0x04);
}

TEST_F(Operands, XlatAddsAlToBxWithin16Bits) {
  load({0xD7});
  set(NEC_BX, 0xFFFF);
  set(NEC_AX, 0x02);
  machine().ws.ram[0x0001] = 0x66;
  EXPECT_EQ(step(), 5);
  EXPECT_EQ(reg(NEC_AX), 0x66);
}

TEST_F(Operands, MovToCsContinuesAtTheSameIpInTheNewSegment) {
  // 0x0110:0002 is linear 0x1102, 0x100 bytes on from this program.
  load({0x8E, 0xC8});
  machine().ws.ram[0x1102] = 0x40;  // INC AX
  set(NEC_AX, 0x0110);
  EXPECT_EQ(step(), 2);
  EXPECT_EQ(reg(NEC_CS), 0x0110);
  EXPECT_EQ(reg(NEC_IP), 2);
  step();
  EXPECT_EQ(reg(NEC_AX), 0x0111);
}

TEST_F(Operands, MemoryWritesGoThroughTheMachine) {
  // A store into tile RAM marks its tile; a stack push there does not.
  load({0x88, 0x07, 0x50});
  set(NEC_BX, 0x2010);  // tile 1 of the 16-byte tile area
  set(NEC_AX, 0x77);
  step();
  EXPECT_EQ(machine().display.tileDirty[1], 1);
  set(NEC_SP, 0x2022);  // push lands at 0x2020: tile 2
  step();
  EXPECT_EQ(machine().ws.ram[0x2020], 0x77);
  EXPECT_EQ(machine().display.tileDirty[2], 0);
}

// Every kind of store a memory operand makes goes through the machine's
// write path: a changed byte in tile RAM marks its tile.
struct TileStoreCase {
  const char* name;
  std::vector<uint8_t> code;  // stores through [BX], [DI] or a direct offset
  uint16_t at;                // BX and DI
  int slot;                   // the tile the store changes
};

void PrintTo(const TileStoreCase& c, std::ostream* os) { *os << c.name; }

class TileStore : public CpuTest, public ::testing::WithParamInterface<TileStoreCase> {};

TEST_P(TileStore, MarksTheTileItChanges) {
  const auto& c = GetParam();
  load(c.code);
  for (int id : {NEC_DS, NEC_ES}) set(id, 0);
  set(NEC_BX, c.at);
  set(NEC_DI, c.at);
  set(NEC_AX, 0x7766);
  set_ram_word(c.at, 0);
  std::fill(std::begin(machine().display.tileDirty), std::end(machine().display.tileDirty), 0);
  step();
  EXPECT_NE(ram(c.at) | ram(c.at + 1), 0);
  EXPECT_EQ(machine().display.tileDirty[c.slot], 1);
}

const TileStoreCase TILE_STORES[] = {
    {"mov_rm8_r8", {0x88, 0x07}, 0x2010, 1},
    {"mov_rm16_r16", {0x89, 0x07}, 0x2010, 1},
    {"mov_rm8_r8_bx_d8", {0x88, 0x47, 0x00}, 0x2010, 1},
    {"add_rm8_r8", {0x00, 0x07}, 0x2010, 1},
    {"or_rm16_r16", {0x09, 0x07}, 0x2010, 1},
    {"add_rm8_imm8", {0x80, 0x07, 0x05}, 0x2010, 1},
    {"add_rm16_imm16", {0x81, 0x07, 0x05, 0x00}, 0x2010, 1},
    {"sub_rm16_simm8", {0x83, 0x2F, 0xFF}, 0x2010, 1},
    {"mov_rm8_imm8", {0xC6, 0x07, 0x05}, 0x2010, 1},
    {"mov_rm16_imm16", {0xC7, 0x07, 0x05, 0x00}, 0x2010, 1},
    {"inc_rm8", {0xFE, 0x07}, 0x2010, 1},
    {"dec_rm8", {0xFE, 0x0F}, 0x2010, 1},
    {"mov_moffs8_al", {0xA2, 0x10, 0x20}, 0x2010, 1},
    {"mov_moffs16_ax", {0xA3, 0x10, 0x20}, 0x2010, 1},
    {"stosb", {0xAA}, 0x2010, 1},
    {"stosw", {0xAB}, 0x2010, 1},
    // The low byte below the tiles, the high byte in the first tile.
    {"word_across_the_tile_start", {0x89, 0x07}, 0x1FFF, 0},
    {"moffs_word_across_the_tile_start", {0xA3, 0xFF, 0x1F}, 0x1FFF, 0},
    {"stosw_across_the_tile_start", {0xAB}, 0x1FFF, 0},
};
INSTANTIATE_TEST_SUITE_P(Stores, TileStore, ::testing::ValuesIn(TILE_STORES),
                         [](const auto& info) { return std::string(info.param.name); });

// The address interlock: an operand addressed through one register ([SI],
// [DI], [BX], [BP] with or without a displacement) waits a cycle when the
// instruction just before wrote that register, in every encoding with a
// memory operand, whether the instruction before is one that only writes a
// fixed register or one whose ModRM byte says which.
struct InterlockCase {
  const char* name;
  std::vector<uint8_t> code;  // its operand addressed through `base`
  int base;                   // the address register, as a register field
};

void PrintTo(const InterlockCase& c, std::ostream* os) { *os << c.name; }

class Interlock : public CpuTest, public ::testing::WithParamInterface<InterlockCase> {
 protected:
  // The cycles of `before` and the case's instruction, run back to back, in
  // one-cycle slices that carry over what an instruction overran, so that
  // nothing runs past them.
  int cycles_after(std::vector<uint8_t> before) {
    const auto& c = GetParam();
    before.insert(before.end(), c.code.begin(), c.code.end());
    load(before);
    for (int id : {NEC_DS, NEC_SS}) set(id, 0);
    for (int id : {NEC_AX, NEC_CX, NEC_BX, NEC_BP, NEC_SI, NEC_DI}) set(id, 0x0300);
    nec_drop_cycle_carry(machine());
    int cycles = 0;
    while (reg(NEC_IP) < static_cast<int>(before.size())) cycles += nec_execute(machine(), 1);
    return cycles;
  }
};

TEST_P(Interlock, WaitsOnlyWhenTheInstructionBeforeWroteTheAddressRegister) {
  const auto reg = static_cast<uint8_t>(GetParam().base);
  // Each writer of the address register against an instruction of the same
  // length and cost that writes another.
  EXPECT_EQ(cycles_after({static_cast<uint8_t>(0x40 + reg)}), cycles_after({0x40}) + 1);  // INC
  EXPECT_EQ(cycles_after({0x01, static_cast<uint8_t>(0xC0 + reg)}),  // ADD base,AX
            cycles_after({0x01, 0xC1}) + 1);                          // ADD CX,AX
  EXPECT_EQ(cycles_after({0x8B, static_cast<uint8_t>(0xC0 + (reg << 3))}),  // MOV base,AX
            cycles_after({0x8B, 0xC8}) + 1);                                 // MOV CX,AX
  EXPECT_EQ(cycles_after({0x3E, 0x8B, static_cast<uint8_t>(0xC0 + (reg << 3))}),  // DS: MOV
            cycles_after({0x3E, 0x8B, 0xC8}) + 1);
  // A jump between the writer and the operand: the instruction before is
  // the jump, which writes no address register.
  EXPECT_EQ(cycles_after({static_cast<uint8_t>(0x40 + reg), 0xEB, 0x00}),  // INC base; JMP $+2
            cycles_after({0x40, 0xEB, 0x00}));
}

constexpr int SI_FIELD = 6, DI_FIELD = 7, BX_FIELD = 3, BP_FIELD = 5;
const InterlockCase INTERLOCKS[] = {
    {"add_rm8_r8", {0x00, 0x04}, SI_FIELD},
    {"add_rm16_r16", {0x01, 0x05}, DI_FIELD},
    {"add_r8_rm8", {0x02, 0x07}, BX_FIELD},
    {"add_r16_rm16", {0x03, 0x46, 0x02}, BP_FIELD},
    {"cmp_rm8_r8", {0x38, 0x04}, SI_FIELD},
    {"add_rm8_imm8", {0x80, 0x04, 0x05}, SI_FIELD},
    {"add_rm16_imm16", {0x81, 0x85, 0x00, 0x01, 0x05, 0x00}, DI_FIELD},
    {"cmp_rm16_simm8", {0x83, 0x3F, 0x05}, BX_FIELD},
    {"mov_rm8_r8", {0x88, 0x04}, SI_FIELD},
    {"mov_rm16_r16", {0x89, 0x05}, DI_FIELD},
    {"mov_r8_rm8", {0x8A, 0x07}, BX_FIELD},
    {"mov_r16_rm16", {0x8B, 0x46, 0x00}, BP_FIELD},
    {"mov_rm8_imm8", {0xC6, 0x04, 0x05}, SI_FIELD},
    {"mov_rm16_imm16", {0xC7, 0x05, 0x05, 0x00}, DI_FIELD},
    {"inc_rm8", {0xFE, 0x04}, SI_FIELD},
    {"dec_rm8", {0xFE, 0x4E, 0x01}, BP_FIELD},
};
INSTANTIATE_TEST_SUITE_P(Encodings, Interlock, ::testing::ValuesIn(INTERLOCKS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
