// The RetroPad mapping. Held level, the d-pad is the X pad and the right
// stick the Y pad; A, B and Start are the console's own. Turned a quarter
// anticlockwise for a vertical game, the Y pad comes under the left thumb:
// the d-pad drives it, the face buttons (and the right stick) drive the X pad,
// each direction turned with the console, and A and B move to the shoulders.
#include "input_map.h"

#include "core/console/console.h"

namespace {

using namespace kest;

struct ButtonMap {
  unsigned id;  // RETRO_DEVICE_ID_JOYPAD_*
  uint32_t level, turned;  // console key in each layout (0: none)
  const char* levelName;
  const char* turnedName;
};

constexpr ButtonMap BUTTONS[] = {
    {RETRO_DEVICE_ID_JOYPAD_UP, CONSOLE_X1, CONSOLE_Y2, "X1 (up)", "Y2 (up, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, CONSOLE_X2, CONSOLE_Y3, "X2 (right)", "Y3 (right, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, CONSOLE_X3, CONSOLE_Y4, "X3 (down)", "Y4 (down, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, CONSOLE_X4, CONSOLE_Y1, "X4 (left)", "Y1 (left, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_X, 0, CONSOLE_X2, nullptr, "X2 (up, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_A, CONSOLE_A, CONSOLE_X3, "A", "X3 (right, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_B, CONSOLE_B, CONSOLE_X4, "B", "X4 (down, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_Y, 0, CONSOLE_X1, nullptr, "X1 (left, turned)"},
    {RETRO_DEVICE_ID_JOYPAD_R, 0, CONSOLE_A, nullptr, "A"},
    {RETRO_DEVICE_ID_JOYPAD_L, 0, CONSOLE_B, nullptr, "B"},
    {RETRO_DEVICE_ID_JOYPAD_START, CONSOLE_START, CONSOLE_START, "START", "START"},
};

// The right stick as a second pad: pushed past about half way is pressed.
constexpr int STICK_THRESHOLD = 16000;

struct StickMap {
  unsigned axis;  // RETRO_DEVICE_ID_ANALOG_X or _Y
  uint32_t levelNegative, levelPositive;
  uint32_t turnedNegative, turnedPositive;
};

constexpr StickMap STICK[] = {
    {RETRO_DEVICE_ID_ANALOG_X, CONSOLE_Y4, CONSOLE_Y2, CONSOLE_X1, CONSOLE_X3},
    {RETRO_DEVICE_ID_ANALOG_Y, CONSOLE_Y1, CONSOLE_Y3, CONSOLE_X2, CONSOLE_X4},
};

}  // namespace

uint32_t input_map_read(retro_input_state_t inputState, bool turned) {
  uint32_t keys = 0;
  for (const ButtonMap& b : BUTTONS)
    if (inputState(0, RETRO_DEVICE_JOYPAD, 0, b.id)) keys |= turned ? b.turned : b.level;
  for (const StickMap& s : STICK) {
    const int v = inputState(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, s.axis);
    if (v < -STICK_THRESHOLD) keys |= turned ? s.turnedNegative : s.levelNegative;
    if (v > STICK_THRESHOLD) keys |= turned ? s.turnedPositive : s.levelPositive;
  }
  return keys;
}

void input_map_describe(retro_environment_t environment, bool turned) {
  retro_input_descriptor descriptors[sizeof BUTTONS / sizeof *BUTTONS + 3] = {};
  int n = 0;
  for (const ButtonMap& b : BUTTONS) {
    const char* name = turned ? b.turnedName : b.levelName;
    if (name) descriptors[n++] = {0, RETRO_DEVICE_JOYPAD, 0, b.id, name};
  }
  const char* stickX = turned ? "X pad left / right (turned)" : "Y pad left / right";
  const char* stickY = turned ? "X pad up / down (turned)" : "Y pad up / down";
  descriptors[n++] = {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_X, stickX};
  descriptors[n++] = {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_RIGHT, RETRO_DEVICE_ID_ANALOG_Y, stickY};
  descriptors[n] = {0, 0, 0, 0, nullptr};
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors);
}
