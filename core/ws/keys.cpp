// The keypad matrix. It has no latch: a read of port 0xB5 sees the keys held
// at that moment on every row selected by the last write, several rows
// together giving the combination of their keys (their column lines are
// joined).
#include "core/ws/keys.h"

#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t KEY_GROUP_BITS = 0xF;
constexpr int KEY_SHIFT_X = 4;
constexpr int KEY_SHIFT_Y = 8;

// The key bits of the selected rows, combined.
uint8_t selectedKeys(Machine& m, uint8_t rows) {
  uint32_t keys = 0;
  if (rows & KEYPAD_SCAN_BUTTONS) keys |= m.key;
  if (rows & KEYPAD_SCAN_X) keys |= m.key >> KEY_SHIFT_X;
  if (rows & KEYPAD_SCAN_Y) keys |= m.key >> KEY_SHIFT_Y;
  return static_cast<uint8_t>(keys & KEY_GROUP_BITS);
}

}  // namespace

uint8_t ws_keypadRead(Machine& m) {
  const uint8_t rows = m.ws.ioPorts[port::KEYPAD] & KEYPAD_ROW_MASK;
  return rows | selectedKeys(m, rows);
}

void ws_keypadFrameSample(Machine& m) {
  const uint8_t keys = selectedKeys(m, m.ws.ioPorts[port::KEYPAD] & KEYPAD_ROW_MASK);
  if (keys & ~m.ws.keypadSample) ws_irq_raise(m, INT_KEY);
  m.ws.keypadSample = keys;
}
