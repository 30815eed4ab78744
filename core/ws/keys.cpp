// The handheld's buttons become the console's key word; the keypad matrix.
// The matrix has no latch: a read of port 0xB5 sees the keys held at that
// moment on every row selected by the last write, several rows together
// giving the combination of their keys (their column lines are joined).
#include "core/ws/keys.h"

#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/state.h"
#include "host/platform/gp2x.h"

int volume = 100;
uint32_t (*ws_buttonSource)() = gp2x_joystick_read;
void (*ws_volumeSink)(int left, int right) = gp2x_sound_volume;

namespace {

constexpr int VOLUME_STEP = 2;
constexpr int VOLUME_MAX = 100;

// The stick's diagonals are contacts of their own: up-right is both up and right.
constexpr uint32_t STICK_UP = GP2X_UP | GP2X_UPLEFT | GP2X_UPRIGHT;
constexpr uint32_t STICK_RIGHT = GP2X_RIGHT | GP2X_UPRIGHT | GP2X_DOWNRIGHT;
constexpr uint32_t STICK_DOWN = GP2X_DOWN | GP2X_DOWNLEFT | GP2X_DOWNRIGHT;
constexpr uint32_t STICK_LEFT = GP2X_LEFT | GP2X_UPLEFT | GP2X_DOWNLEFT;

struct ButtonKey {
  uint32_t buttons;  // any of these held
  uint32_t key;
};

constexpr ButtonKey BUTTON_KEYS[] = {
    {GP2X_START, KEY_START}, {GP2X_A, KEY_A},       {GP2X_B, KEY_B},
    {STICK_UP, KEY_X1},      {STICK_RIGHT, KEY_X2}, {STICK_DOWN, KEY_X3},
    {STICK_LEFT, KEY_X4},
    // Vertical games play on the Y pad, which no handheld button reaches;
    // only the desktop backend sets these bits.
    {HOST_Y1, KEY_Y1},       {HOST_Y2, KEY_Y2},     {HOST_Y3, KEY_Y3},
    {HOST_Y4, KEY_Y4},
};

constexpr uint32_t KEY_GROUP_BITS = 0xF;
constexpr int KEY_SHIFT_X = 4;
constexpr int KEY_SHIFT_Y = 8;

}  // namespace

uint32_t check_keys() {
  const uint32_t buttons = ws_buttonSource();
  uint32_t key = 0;
  for (const ButtonKey& map : BUTTON_KEYS) {
    if (buttons & map.buttons) key |= map.key;
  }
  if (((buttons & GP2X_L) && (buttons & GP2X_R)) || platform_quit_requested()) key |= KEY_QUIT;

  if ((buttons & GP2X_VOL_DOWN) && volume > 0) {
    volume -= VOLUME_STEP;
    ws_volumeSink(volume, volume);
  }
  if ((buttons & GP2X_VOL_UP) && volume < VOLUME_MAX) {
    volume += VOLUME_STEP;
    ws_volumeSink(volume, volume);
  }
  return key;
}

namespace {

// The key bits of the selected rows, combined.
uint8_t selectedKeys(uint8_t rows) {
  uint32_t keys = 0;
  if (rows & KEYPAD_SCAN_BUTTONS) keys |= ws_key;
  if (rows & KEYPAD_SCAN_X) keys |= ws_key >> KEY_SHIFT_X;
  if (rows & KEYPAD_SCAN_Y) keys |= ws_key >> KEY_SHIFT_Y;
  return static_cast<uint8_t>(keys & KEY_GROUP_BITS);
}

}  // namespace

uint8_t ws_keypadRead() {
  const uint8_t rows = pWS->ioPorts[port::KEYPAD] & KEYPAD_ROW_MASK;
  return rows | selectedKeys(rows);
}

void ws_keypadFrameSample() {
  const uint8_t keys = selectedKeys(pWS->ioPorts[port::KEYPAD] & KEYPAD_ROW_MASK);
  if (keys & ~pWS->keypadSample) ws_irq_raise(INT_KEY);
  pWS->keypadSample = keys;
}
