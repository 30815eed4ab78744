// The handheld's buttons become the console's keys, the quit request and
// volume steps.
#include "host/platform/buttons.h"

#include "core/console/console.h"
#include "host/platform/platform.h"

int volume = 100;
uint32_t (*button_source)() = platform_read_buttons;
void (*volume_sink)(int left, int right) = platform_set_volume;

namespace {

constexpr int VOLUME_STEP = 2;
constexpr int VOLUME_MAX = 100;

// The stick's diagonals are contacts of their own: up-right is both up and right.
constexpr uint32_t STICK_UP = BUTTON_UP | BUTTON_UPLEFT | BUTTON_UPRIGHT;
constexpr uint32_t STICK_RIGHT = BUTTON_RIGHT | BUTTON_UPRIGHT | BUTTON_DOWNRIGHT;
constexpr uint32_t STICK_DOWN = BUTTON_DOWN | BUTTON_DOWNLEFT | BUTTON_DOWNRIGHT;
constexpr uint32_t STICK_LEFT = BUTTON_LEFT | BUTTON_UPLEFT | BUTTON_DOWNLEFT;

struct ButtonKey {
  uint32_t buttons;  // any of these held
  uint32_t key;
};

constexpr ButtonKey BUTTON_KEYS[] = {
    {BUTTON_START, kest::CONSOLE_START}, {BUTTON_A, kest::CONSOLE_A},        {BUTTON_B, kest::CONSOLE_B},
    {STICK_UP, kest::CONSOLE_X1},      {STICK_RIGHT, kest::CONSOLE_X2}, {STICK_DOWN, kest::CONSOLE_X3},
    {STICK_LEFT, kest::CONSOLE_X4},
    // Vertical games play on the Y pad, which no handheld button reaches;
    // only the desktop backend sets these bits.
    {BUTTON_Y1, kest::CONSOLE_Y1},       {BUTTON_Y2, kest::CONSOLE_Y2},     {BUTTON_Y3, kest::CONSOLE_Y3},
    {BUTTON_Y4, kest::CONSOLE_Y4},
};
static_assert((KEY_QUIT & kest::CONSOLE_ALL_KEYS) == 0);

}  // namespace

uint32_t check_keys() {
  const uint32_t buttons = button_source();
  uint32_t key = 0;
  for (const ButtonKey& map : BUTTON_KEYS) {
    if (buttons & map.buttons) key |= map.key;
  }
  if (((buttons & BUTTON_L) && (buttons & BUTTON_R)) || platform_quit_requested()) key |= KEY_QUIT;

  if ((buttons & BUTTON_VOL_DOWN) && volume > 0) {
    volume -= VOLUME_STEP;
    volume_sink(volume, volume);
  }
  if ((buttons & BUTTON_VOL_UP) && volume < VOLUME_MAX) {
    volume += VOLUME_STEP;
    volume_sink(volume, volume);
  }
  return key;
}
