// Whatever a cartridge holds, the processor stays inside the emulator's
// buffers: random images run whole frames on the real machine (under the
// sanitizer build this checks every access).
#include <unistd.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/nec/nec.h"
#include "core/ws/eeprom.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "cpu_fixture.h"
#include "support/files.h"

namespace {

class RandomProgram : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);  // save files land here
    machine().key = 0;
    std::memcpy(machine().internalEeprom, internalEepromDefaults, sizeof machine().internalEeprom);
  }
  void TearDown() override {
    if (machine().created) SWAN_Exit(machine());
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
  }
  TempDir dir_;
  std::string oldCwd_;
};

TEST_P(RandomProgram, RunsFramesWithoutLeavingItsBuffers) {
  std::mt19937 random(GetParam());
  std::vector<uint8_t> image(4 * 0x10000);
  for (auto& b : image) b = static_cast<uint8_t>(random());
  ASSERT_EQ(SWAN_Init(machine(), static_cast<uint32_t>(image.size()), image.data()), 1);
  SWAN_Reset(machine());
  // Random stack and segment registers too, with interrupts possible.
  for (int id : {NEC_SP, NEC_SS, NEC_DS, NEC_ES, NEC_BP, NEC_SI, NEC_DI}) {
    nec_set_reg(machine(), id, static_cast<int>(random() & 0xFFFF));
  }
  nec_set_reg(machine(), NEC_FLAGS, 0x0200);
  for (int frame = 0; frame < 20; ++frame) ws_runFrame(machine(), 1);
  SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomProgram, ::testing::Range(1u, 9u));

}  // namespace
