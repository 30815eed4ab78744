// The keypad port 0xB5 and the key cause.
#include "core/ws/keys.h"

#include <gtest/gtest.h>

#include "core/ws/io_ports.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

class Keys : public MachineTest {};

// A bit of the key word that is no key of the console (the desktop keeps its
// quit request there): the port never shows it.
constexpr uint32_t BEYOND_THE_KEYS = 0x80000000u;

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
      {0x0F6, 0xFF, 0x7F}, {BEYOND_THE_KEYS, 0x40, 0x40},
  };
  for (const auto& c : cases) {
    machine().key = c.key;
    cpu_writeport(machine(), port::KEYPAD, c.written);
    EXPECT_EQ(cpu_readport(machine(), port::KEYPAD), c.read)
        << std::hex << c.key << " " << int(c.written);
  }
}

TEST_F(Keys, KeypadPortReadsTheKeysHeldAtTheRead) {
  boot();
  machine().key = KEY_A | KEY_START;
  cpu_writeport(machine(), port::KEYPAD, 0x40);
  machine().key = 0;
  EXPECT_EQ(cpu_readport(machine(), port::KEYPAD), 0x40);
  machine().key = KEY_B;
  EXPECT_EQ(cpu_readport(machine(), port::KEYPAD), 0x48);
}

// The key cause is sampled at the start of the vertical blank: a key of the
// selected rows that was not held at the previous sample raises it.
TEST_F(Keys, KeyInterruptOnAPressOfASelectedRow) {
  boot();
  cpu_writeport(machine(), port::INT_ENABLE, INT_KEY);
  cpu_writeport(machine(), port::KEYPAD, KEYPAD_SCAN_BUTTONS);
  const struct {
    uint32_t key;
    bool raised;
  } frames[] = {
      {0, false}, {KEY_A, true}, {KEY_A, false}, {KEY_A | KEY_B, true}, {KEY_B, false},
      {0, false}, {KEY_X1, false},  // X pad not selected
      {KEY_START, true},
  };
  for (const auto& f : frames) {
    machine().key = f.key;
    ws_runFrame(machine(), 0);
    EXPECT_EQ(cpu_readport(machine(), port::INT_STATUS) == INT_KEY, f.raised) << std::hex << f.key;
    cpu_writeport(machine(), port::INT_ACK, 0xFF);
  }
}

}  // namespace
