// port_timing.wsc run by the kest binary: the moment inside IN and OUT at
// which the port is reached, measured with the sound chip's fast sweep as a
// cycle counter, and an interrupt cause raised by a port write taken at the
// end of that instruction (the layout is in port_timing.asm).
#include <gtest/gtest.h>

#include "support/cartridge_results.h"

namespace {

class PortTiming : public testing::Test {
 protected:
  static void SetUpTestSuite() { results_ = run_for_results("port_timing.wsc", 20); }
  void SetUp() override { ASSERT_TRUE(results_.problem.empty()) << results_.problem; }
  static int word(int offset) { return results_.word(offset); }

  static CartridgeResults results_;
};

CartridgeResults PortTiming::results_;

TEST_F(PortTiming, InReadsAtTheStartOfItsLastCycleAndOutWritesAtItsEnd) {
  // The console's figures: 16 with one DAA (10 cycles) between the OUT and
  // the IN, 266 with 26.
  EXPECT_EQ(word(0x00), 16);
  EXPECT_EQ(word(0x02), 266);
  EXPECT_EQ(word(0x04), 4) << "OUT DX,AX then IN AX,DX";
}

TEST_F(PortTiming, ACauseRaisedByAWriteIsTakenAtTheEndOfThatInstruction) {
  EXPECT_EQ(results_.sram[0x06], 0) << "the instruction after the OUT ran first";
  EXPECT_EQ(word(0x08), 0) << "pushed IP, from the instruction after the OUT";
  EXPECT_EQ(results_.sram[0x0A], 0) << "STI; OUT: the shadow covers the OUT alone";
  EXPECT_EQ(word(0x0C), 0);
  EXPECT_EQ(word(0x0E), 2) << "REP OUTSB: CX when the cause was taken";
  EXPECT_EQ(word(0x10), 0) << "REP OUTSB goes on after the handler";
}

}  // namespace
