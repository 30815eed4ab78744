// Our own cartridge programs on the real processor: interrupt delivery and
// priorities, keys read by a program, save data across runs of kest.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ws/eeprom.h"
#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "machine_fixture.h"
#include "support/cartridge_files.h"
#include "support/process.h"

namespace {

// machine_irq.asm's RAM layout.
constexpr uint16_t LOG = 0x0400;
constexpr uint16_t CFG_STI_LINE = 0x0F00;
constexpr uint16_t LOG_PTR = 0x0F02;

using Delivery = std::pair<int, int>;  // vector number, line

class Interrupts : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::vector<uint8_t> bytes = read_file(rom_path("machine_irq.wsc"));
    ASSERT_EQ(bytes.size(), 0x10000u);
    bootImage(std::move(bytes));
  }
  std::vector<Delivery> log() const {
    std::vector<Delivery> out;
    const int end = machine().ws.ram[LOG_PTR] | machine().ws.ram[LOG_PTR + 1] << 8;
    for (int a = LOG; a < end; a += 2) out.emplace_back(machine().ws.ram[a], machine().ws.ram[a + 1]);
    return out;
  }
};

TEST_F(Interrupts, LineTimerOfThreeFiresOnEveryThirdLine) {
  cpu_writeport2(machine(), port::HTMR_RELOAD_L, 3);
  cpu_writeport(machine(), port::TMR_CTRL, TMR_HTMR_ENABLE | TMR_HTMR_REPEAT);
  cpu_writeport(machine(), port::INT_ENABLE, INT_HTIMER);
  ws_runFrame(machine(), 1);
  std::vector<Delivery> expected;
  for (int line = 2; line < 159; line += 3) expected.emplace_back(INT_VECTOR_HTIMER, line);
  EXPECT_EQ(log(), expected);
}

// The console computes the tick of a disabled timer too and only keeps the
// result while enabled: a counter left at 1 signals on every line.
TEST_F(Interrupts, DisabledLineTimerAtOneFiresOnEveryLine) {
  cpu_writeport2(machine(), port::HTMR_RELOAD_L, 1);
  cpu_writeport(machine(), port::TMR_CTRL, 0);
  cpu_writeport(machine(), port::INT_ENABLE, INT_HTIMER);
  ws_runFrame(machine(), 1);
  std::vector<Delivery> expected;
  for (int line = 0; line < 159; ++line) expected.emplace_back(INT_VECTOR_HTIMER, line);
  EXPECT_EQ(log(), expected);
}

TEST_F(Interrupts, LineCompareInTheVerticalBlankEveryFrame) {
  cpu_writeport(machine(), port::LINE_CMP, 150);
  cpu_writeport(machine(), port::INT_ENABLE, INT_LINE_MATCH);
  for (int f = 0; f < 3; ++f) ws_runFrame(machine(), 0);
  const std::vector<Delivery> expected(3, {INT_VECTOR_LINE_MATCH, 150});
  EXPECT_EQ(log(), expected);
}

TEST_F(Interrupts, PendingCausesWaitForTheFlagAndComeHighestBitFirst) {
  // All four causes latched by line 158, the program enabling interrupts only
  // then: line timer (bit 7), vertical blank, vertical-blank timer, line compare.
  machine().ws.ram[CFG_STI_LINE] = 158;
  cpu_writeport(machine(), port::LINE_CMP, 10);
  cpu_writeport2(machine(), port::HTMR_RELOAD_L, 20);
  cpu_writeport2(machine(), port::VTMR_RELOAD_L, 1);
  cpu_writeport(machine(), port::TMR_CTRL, TMR_HTMR_ENABLE | TMR_VTMR_ENABLE);
  cpu_writeport(machine(), port::INT_ENABLE, INT_LINE_MATCH | INT_VTIMER | INT_VBLANK | INT_HTIMER);
  // A handler takes about 80 cycles with the interrupt entry's 40: three
  // start in what is left of line 158, the last at the start of the next
  // frame.
  ws_runFrame(machine(), 0);
  ws_runFrame(machine(), 0);
  const std::vector<Delivery> expected = {{INT_VECTOR_HTIMER, 158},
                                          {INT_VECTOR_VBLANK, 158},
                                          {INT_VECTOR_VTIMER, 158},
                                          {INT_VECTOR_LINE_MATCH, 0}};
  std::vector<Delivery> first = log();
  first.resize(4);
  EXPECT_EQ(first, expected);
  EXPECT_EQ(cpu_readport(machine(), port::INT_STATUS), 0);
}

TEST_F(Interrupts, VerticalBlankBeforeLineCompareOnTheSameLine) {
  cpu_writeport(machine(), port::LINE_CMP, 144);
  cpu_writeport(machine(), port::INT_ENABLE, INT_LINE_MATCH | INT_VBLANK);
  ws_runFrame(machine(), 0);
  const std::vector<Delivery> expected = {{INT_VECTOR_VBLANK, 144}, {INT_VECTOR_LINE_MATCH, 144}};
  EXPECT_EQ(log(), expected);
}

TEST_F(Interrupts, CauseRaisedWhileTheFlagIsClearIsDeliveredWhenItIsSet) {
  machine().ws.ram[CFG_STI_LINE] = 150;
  cpu_writeport(machine(), port::INT_ENABLE, INT_VBLANK);
  ws_runFrame(machine(), 0);
  const std::vector<Delivery> expected = {{INT_VECTOR_VBLANK, 150}};
  EXPECT_EQ(log(), expected);
}

// Runs kest headless on one of our cartridges in dir.
RunResult runKest(const TempDir& dir, const std::string& cart, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {rom_path(cart), "--headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_kest(args, dir.path(), 60);
}

TEST(CartridgeRuns, ProgramReadsHeldKeysThroughTheKeypadPort) {
  TempDir dir;
  const std::string replay = "0 START+A+UP+RIGHT+Y1+Y4\n";
  write_file(dir.file("keys.txt"), std::vector<uint8_t>(replay.begin(), replay.end()));
  const RunResult r =
      runKest(dir, "machine_keys.wsc", {"--frames", "5", "--play-input", dir.file("keys.txt"),
                                        "--dump-ram", dir.file("ram.bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> ram = read_file(dir.file("ram.bin"));
  ASSERT_EQ(ram.size(), 0x10000u);
  EXPECT_EQ(ram[0x100], 0x46);  // START, A
  EXPECT_EQ(ram[0x101], 0x23);  // X1, X2
  EXPECT_EQ(ram[0x102], 0x19);  // Y1, Y4
}

TEST(CartridgeRuns, LeftAndRightTogetherEndTheRun) {
  TempDir dir;
  const std::string replay = "0 L\n3 L+R\n";
  write_file(dir.file("keys.txt"), std::vector<uint8_t>(replay.begin(), replay.end()));
  const RunResult r = runKest(dir, "machine_keys.wsc",
                              {"--frames", "1000", "--play-input", dir.file("keys.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Frames rendered = 3\n"), std::string::npos) << r.out;
  EXPECT_TRUE(file_exists(eeprom_file(dir.path())));
}

TEST(CartridgeRuns, EepromsRoundTripThroughTheirFiles) {
  TempDir dir;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const RunResult r = runKest(dir, "machine_eeprom.wsc", {"--frames", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> internal = read_file(eeprom_file(dir.path()));
    ASSERT_EQ(internal.size(), 1024u);
    std::vector<uint8_t> expected(internalEepromDefaults, internalEepromDefaults + 1024);
    expected[0x1B0] = static_cast<uint8_t>(0x87 + run);  // word 0xD8 was 0x0587
    EXPECT_EQ(internal, expected);
    const std::vector<uint8_t> cart = read_file(cartridge_file(dir.path(), rom_path("machine_eeprom.wsc")));
    ASSERT_EQ(cart.size(), 2048u);
    EXPECT_EQ(cart[0x7FE], run);
    EXPECT_EQ(cart[0x7FF], 0);
  }
}

TEST(CartridgeRuns, SramSavesOnlyTheFooterSize) {
  TempDir dir;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const RunResult r = runKest(dir, "machine_sram.wsc", {"--frames", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> sram = read_file(cartridge_file(dir.path(), rom_path("machine_sram.wsc")));
    ASSERT_EQ(sram.size(), 8192u);
    EXPECT_EQ(sram[0x10], run);
  }
}

}  // namespace

TEST(CartridgeRuns, CodeFollowsItsBankAndWrapsAtTheSegmentEnd) {
  // The program switches the bank it runs from, then runs into the end of
  // that segment with an immediate that wraps round to offset 0.
  TempDir dir;
  const RunResult r =
      runKest(dir, "code_banks.wsc", {"--frames", "3", "--dump-ram", dir.file("ram.bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> ram = read_file(dir.file("ram.bin"));
  ASSERT_EQ(ram.size(), 0x10000u);
  EXPECT_EQ(ram[0x100], 0xAA) << "the code went on in the bank that was switched away";
  EXPECT_EQ(ram[0x101] | (ram[0x102] << 8), 0x1234);
}
