// Buttons to key word, the volume keys, the keypad port 0xB5 and the key cause.
#include "core/ws/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "host/common/run_console.h"
#include "host/platform/buttons.h"
#include "host/platform/platform.h"
#include "machine_fixture.h"

namespace {

uint32_t heldButtons = 0;
std::vector<int> volumeCalls;

class Keys : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    heldButtons = 0;
    volumeCalls.clear();
    button_source = [] { return heldButtons; };
    volume_sink = [](int left, int right) {
      EXPECT_EQ(left, right);
      volumeCalls.push_back(left);
    };
  }
  void TearDown() override {
    button_source = platform_read_buttons;
    volume_sink = platform_set_volume;
    volume = 100;
    MachineTest::TearDown();
  }
};

TEST_F(Keys, ButtonsBecomeKeyBits) {
  const struct {
    uint32_t buttons;
    uint32_t key;
  } cases[] = {
      {BUTTON_START | BUTTON_A, 0x6},
      {BUTTON_B, 0x8},
      {BUTTON_UP | BUTTON_RIGHT, 0x30},
      {BUTTON_UPRIGHT, 0x30},
      {BUTTON_DOWNLEFT, 0xC0},
      {BUTTON_DOWN, 0x40},
      {BUTTON_L | BUTTON_R, KEY_QUIT},
      {BUTTON_L, 0},
      {BUTTON_R, 0},
      {BUTTON_SELECT | BUTTON_X | BUTTON_Y | BUTTON_PUSH, 0},
      {BUTTON_Y1 | BUTTON_Y3, KEY_Y1 | KEY_Y3},
      {BUTTON_Y2 | BUTTON_Y4 | BUTTON_A, KEY_Y2 | KEY_Y4 | KEY_A},
  };
  for (const auto& c : cases) {
    heldButtons = c.buttons;
    EXPECT_EQ(check_keys(), c.key) << std::hex << c.buttons;
  }
  EXPECT_TRUE(volumeCalls.empty());
}

TEST_F(Keys, VolumeKeysStepByTwoWithinTheirRange) {
  const struct {
    int before;
    uint32_t buttons;
    int after;
    bool call;
  } cases[] = {
      {100, BUTTON_VOL_DOWN, 98, true}, {0, BUTTON_VOL_DOWN, 0, false}, {2, BUTTON_VOL_DOWN, 0, true},
      {100, BUTTON_VOL_UP, 100, false}, {98, BUTTON_VOL_UP, 100, true},
      // Both held: down, then up.
      {50, BUTTON_VOL_DOWN | BUTTON_VOL_UP, 50, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " buttons " << std::hex << c.buttons);
    volume = c.before;
    volumeCalls.clear();
    heldButtons = c.buttons;
    EXPECT_EQ(check_keys(), 0u);
    EXPECT_EQ(volume, c.after);
    EXPECT_EQ(!volumeCalls.empty(), c.call);
    if (c.call) {
      EXPECT_EQ(volumeCalls.back(), c.after);
    }
  }
}

// Rows: 0x40 buttons (START, A, B in bits 1-3), 0x20 the X pad, 0x10 the Y
// pad; several rows read the combination of their keys; bit 7 reads 0.
TEST_F(Keys, KeypadPortReadsTheSelectedRows) {
  boot();
  const struct {
    uint32_t key;
    uint8_t written;
    uint8_t read;
  } cases[] = {
      {0x006, 0x40, 0x46}, {0x030, 0x20, 0x23}, {0xFFF, 0x10, 0x1F}, {0x030, 0x10, 0x10},
      {0x0F6, 0x60, 0x6F}, {0x124, 0x70, 0x77}, {0x0F6, 0x00, 0x00}, {0x500, 0x1F, 0x15},
      {0x0F6, 0xFF, 0x7F}, {KEY_QUIT, 0x40, 0x40},
  };
  for (const auto& c : cases) {
    run_machine().key = c.key;
    cpu_writeport(run_machine(), port::KEYPAD, c.written);
    EXPECT_EQ(cpu_readport(run_machine(), port::KEYPAD), c.read)
        << std::hex << c.key << " " << int(c.written);
  }
}

TEST_F(Keys, KeypadPortReadsTheKeysHeldAtTheRead) {
  boot();
  run_machine().key = KEY_A | KEY_START;
  cpu_writeport(run_machine(), port::KEYPAD, 0x40);
  run_machine().key = 0;
  EXPECT_EQ(cpu_readport(run_machine(), port::KEYPAD), 0x40);
  run_machine().key = KEY_B;
  EXPECT_EQ(cpu_readport(run_machine(), port::KEYPAD), 0x48);
}

// The key cause is sampled at the start of the vertical blank: a key of the
// selected rows that was not held at the previous sample raises it.
TEST_F(Keys, KeyInterruptOnAPressOfASelectedRow) {
  boot();
  cpu_writeport(run_machine(), port::INT_ENABLE, INT_KEY);
  cpu_writeport(run_machine(), port::KEYPAD, KEYPAD_SCAN_BUTTONS);
  const struct {
    uint32_t key;
    bool raised;
  } frames[] = {
      {0, false}, {KEY_A, true}, {KEY_A, false}, {KEY_A | KEY_B, true}, {KEY_B, false},
      {0, false}, {KEY_X1, false},  // X pad not selected
      {KEY_START, true},
  };
  for (const auto& f : frames) {
    run_machine().key = f.key;
    ws_runFrame(run_machine(), 0);
    EXPECT_EQ(cpu_readport(run_machine(), port::INT_STATUS) == INT_KEY, f.raised) << std::hex << f.key;
    cpu_writeport(run_machine(), port::INT_ACK, 0xFF);
  }
}

}  // namespace
