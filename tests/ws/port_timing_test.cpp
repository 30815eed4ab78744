// port_timing.wsc run by the kest binary: the moment inside IN and OUT at
// which the port is reached, measured with the sound chip's fast sweep as a
// cycle counter, and an interrupt cause raised by a port write taken at the
// end of that instruction (the layout is in port_timing.asm).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"

namespace {

class PortTiming : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const RunResult r =
        run_kest({rom_path("port_timing.wsc"), "--headless", "--frames", "20"}, dir_->path(), 60);
    ASSERT_EQ(r.status, 0) << r.err;
    sram_ = read_file(cartridge_file(dir_->path(), rom_path("port_timing.wsc")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(sram_.size(), 8192u);
    ASSERT_EQ(sram_[0xFF], 0xD0) << "the program did not finish";
  }
  static int word(int offset) { return sram_[offset] | sram_[offset + 1] << 8; }

  static TempDir* dir_;
  static std::vector<uint8_t> sram_;
};

TempDir* PortTiming::dir_ = nullptr;
std::vector<uint8_t> PortTiming::sram_;

TEST_F(PortTiming, InReadsAtTheStartOfItsLastCycleAndOutWritesAtItsEnd) {
  // The console's figures: 16 with one DAA (10 cycles) between the OUT and
  // the IN, 266 with 26.
  EXPECT_EQ(word(0x00), 16);
  EXPECT_EQ(word(0x02), 266);
  EXPECT_EQ(word(0x04), 4) << "OUT DX,AX then IN AX,DX";
}

TEST_F(PortTiming, ACauseRaisedByAWriteIsTakenAtTheEndOfThatInstruction) {
  EXPECT_EQ(sram_[0x06], 0) << "the instruction after the OUT ran first";
  EXPECT_EQ(word(0x08), 0) << "pushed IP, from the instruction after the OUT";
  EXPECT_EQ(sram_[0x0A], 0) << "STI; OUT: the shadow covers the OUT alone";
  EXPECT_EQ(word(0x0C), 0);
  EXPECT_EQ(word(0x0E), 2) << "REP OUTSB: CX when the cause was taken";
  EXPECT_EQ(word(0x10), 0) << "REP OUTSB goes on after the handler";
}

}  // namespace
