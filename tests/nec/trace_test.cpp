// The instruction trace, and the idle-loop shortcuts whose effect only the
// trace shows (they change how many instructions run, never the outcome).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/ws/frame_loop.h"
#include "cpu_fixture.h"
#include "support/files.h"

namespace {

class Trace : public CpuTest {
 protected:
  void TearDown() override {
    nec_trace_to(machine(), nullptr, 0, 0);
    machine().framesRendered = 0;
    CpuTest::TearDown();
  }
  // Runs one slice with the trace on and returns its lines.
  std::vector<std::string> traced_slice(int budget, int first = 0, int last = 0) {
    const std::string path = dir.file("trace.txt");
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
      ADD_FAILURE() << "cannot write " << path;
      return {};
    }
    nec_trace_to(machine(), file, first, last);
    run(budget);
    nec_trace_to(machine(), nullptr, 0, 0);
    std::fclose(file);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TempDir dir;
};

TEST_F(Trace, OneLinePerInstructionWithBytesRegistersAndFlags) {
  load({0xB8, 0x34, 0x12,              // MOV AX, 0x1234
        0x26, 0xC7, 0x87, 0x10, 0x00, 0xCD, 0xAB,  // MOV word ES:[BX+0x10], 0xABCD
        0xF4});
  set(NEC_FLAGS, fl::Z | fl::C);
  const auto lines = traced_slice(256);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("0100:0000  B8 34 12 ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("AX=0000 BX=0000 CX=0000 DX=0000 SP=2000"), std::string::npos);
  EXPECT_NE(lines[0].find("FL=F043 -----Z--C"), std::string::npos) << lines[0];
  // Up to six bytes are shown, the prefix counted.
  EXPECT_EQ(lines[1].rfind("0100:0003  26 C7 87 10 00 CD ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("AX=1234"), std::string::npos);
  EXPECT_EQ(lines[2].rfind("0100:000A  F4 ", 0), 0u) << lines[2];
}

TEST_F(Trace, WritesNothingOutsideItsFrames) {
  load({0xF4});
  machine().framesRendered = 5;
  EXPECT_TRUE(traced_slice(256, 1, 4).empty());
  machine().framesRendered = 4;
  load({0xF4});
  EXPECT_EQ(traced_slice(256, 1, 4).size(), 1u);
}

// NOP; JMP back to the NOP: after the first NOP the slice is cut to what the
// loop would leave over (255 mod 15 = 0), so the slice ends at once.
TEST_F(Trace, NopIdleLoopShortcut) {
  load({0x90, 0xEB, 0xFD});
  EXPECT_EQ(traced_slice(256).size(), 1u);
}

TEST_F(Trace, JumpToItselfShortcut) {
  load({0xEB, 0xFE});
  EXPECT_EQ(traced_slice(256).size(), 1u);
  load({0xEB, 0xFE});
  const auto lines = traced_slice(100);  // 96 mod 4 = 0 too: one jump
  EXPECT_EQ(lines.size(), 1u);
  load({0xEB, 0xFE});
  // 106 mod 4 = 2 left: one more jump runs it out.
  EXPECT_EQ(traced_slice(110).size(), 2u);
}

TEST_F(Trace, ShortcutsStayOffOnceInterruptsWereBlocked) {
  const std::vector<std::vector<uint8_t>> blockers = {
      {0xF0},                    // LOCK
      {0x8E, 0xD8},              // MOV DS, AX
      {0x16, 0x17},              // PUSH SS; POP SS
  };
  for (const auto& blocker : blockers) {
    nec_reset(machine());
    set(NEC_SP, STACK_TOP);
    std::vector<uint8_t> code = blocker;
    const int loop = static_cast<int>(code.size());
    code.insert(code.end(), {0x90, 0xEB, 0xFD});
    load(code);
    // The blocking instructions, then the loop for the whole slice.
    const auto lines = traced_slice(256);
    EXPECT_GT(lines.size(), 60u) << "blocker of " << blocker.size() << " bytes";
    EXPECT_EQ(reg(NEC_IP) == loop || reg(NEC_IP) == loop + 1, true);
  }
  nec_reset(machine());  // reset clears the block
  set(NEC_SP, STACK_TOP);
  load({0x90, 0xEB, 0xFD});
  EXPECT_EQ(traced_slice(256).size(), 1u);
}

}  // namespace
