// The desktop's keyboard and gamepad map onto the handheld's button word.
// One table drives both the event handling and the key list of --help.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "kest/platform/gp2x.h"

enum class KeyAction : uint8_t {
  Hold,        // the bit is set while the key is down
  Pulse,       // each press (and key repeat) reports the bit on one read
  Quit,        // asks the run to end
  Screenshot,  // saves the shown picture to a numbered PNG file
  // The player's controls (kest/platform/player.h); bit is unused except
  // for Slot, where it is the slot number.
  FastForward,   // emulation as fast as the host allows while held
  Rewind,        // back in time while held
  Pause,         // each press stops or restarts the emulation
  FrameAdvance,  // each press while paused emulates one frame
  Rotate,        // turns the picture and the controls a quarter
  Ghosting,      // the LCD ghosting filter on or off
  Help,          // the key list over the picture on or off
  Slot,          // loads state slot bit; with Shift saves it
  HelpOnly,      // a line of the help text with no key of its own
};

struct KeyBinding {
  SDL_Scancode scancode;
  uint32_t bit;
  KeyAction action;
  const char* key;      // for the help text
  const char* meaning;  // for the help text
};

// The volume buttons pulse: the machine changes the volume once per read
// while they are held, and the desktop reads the buttons thousands of times a
// second, so a held key would jump from 100 to 0 at once.
inline constexpr KeyBinding KEY_BINDINGS[] = {
    {SDL_SCANCODE_UP, GP2X_UP, KeyAction::Hold, "Up", "X1 (up)"},
    {SDL_SCANCODE_RIGHT, GP2X_RIGHT, KeyAction::Hold, "Right", "X2 (right)"},
    {SDL_SCANCODE_DOWN, GP2X_DOWN, KeyAction::Hold, "Down", "X3 (down)"},
    {SDL_SCANCODE_LEFT, GP2X_LEFT, KeyAction::Hold, "Left", "X4 (left)"},
    {SDL_SCANCODE_W, HOST_Y1, KeyAction::Hold, "W", "Y1 (up)"},
    {SDL_SCANCODE_D, HOST_Y2, KeyAction::Hold, "D", "Y2 (right)"},
    {SDL_SCANCODE_S, HOST_Y3, KeyAction::Hold, "S", "Y3 (down)"},
    {SDL_SCANCODE_A, HOST_Y4, KeyAction::Hold, "A", "Y4 (left)"},
    {SDL_SCANCODE_X, GP2X_A, KeyAction::Hold, "X", "A"},
    {SDL_SCANCODE_Z, GP2X_B, KeyAction::Hold, "Z", "B"},
    {SDL_SCANCODE_RETURN, GP2X_START, KeyAction::Hold, "Enter", "START"},
    {SDL_SCANCODE_KP_ENTER, GP2X_START, KeyAction::Hold, "Keypad Enter", "START"},
    {SDL_SCANCODE_MINUS, GP2X_VOL_DOWN, KeyAction::Pulse, "-", "volume down"},
    {SDL_SCANCODE_KP_MINUS, GP2X_VOL_DOWN, KeyAction::Pulse, "Keypad -", "volume down"},
    {SDL_SCANCODE_EQUALS, GP2X_VOL_UP, KeyAction::Pulse, "+ (=)", "volume up"},
    {SDL_SCANCODE_KP_PLUS, GP2X_VOL_UP, KeyAction::Pulse, "Keypad +", "volume up"},
    {SDL_SCANCODE_F12, 0, KeyAction::Screenshot, "F12", "screenshot (screenshots/NAME-NNN.png in the data folder)"},
    {SDL_SCANCODE_ESCAPE, 0, KeyAction::Quit, "Escape", "quit (saves are written)"},
    {SDL_SCANCODE_TAB, 0, KeyAction::FastForward, "Tab", "fast-forward while held (sound off)"},
    {SDL_SCANCODE_BACKSPACE, 0, KeyAction::Rewind, "Backspace", "rewind while held (up to 12 s back)"},
    {SDL_SCANCODE_P, 0, KeyAction::Pause, "P", "pause / resume"},
    {SDL_SCANCODE_PERIOD, 0, KeyAction::FrameAdvance, ".", "one frame on while paused"},
    {SDL_SCANCODE_1, 1, KeyAction::Slot, "0-9", "load state slot 0-9 (NAME-CRC.st0-9)"},
    {SDL_SCANCODE_2, 2, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_3, 3, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_4, 4, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_5, 5, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_6, 6, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_7, 7, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_8, 8, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_9, 9, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_0, 0, KeyAction::Slot, nullptr, nullptr},
    {SDL_SCANCODE_UNKNOWN, 0, KeyAction::HelpOnly, "Shift+0-9", "save state slot 0-9"},
    {SDL_SCANCODE_R, 0, KeyAction::Rotate, "R", "turn picture and controls (see README)"},
    {SDL_SCANCODE_G, 0, KeyAction::Ghosting, "G", "LCD ghosting filter on / off"},
    {SDL_SCANCODE_UNKNOWN, 0, KeyAction::HelpOnly, "Alt+Enter", "full screen on / off"},
    {SDL_SCANCODE_F1, 0, KeyAction::Help, "F1", "this key list over the picture"},
};

// Held on a game controller, it fast-forwards like Tab.
inline constexpr SDL_GameControllerButton PAD_FAST_FORWARD = SDL_CONTROLLER_BUTTON_Y;

struct PadBinding {
  SDL_GameControllerButton button;
  uint32_t bit;  // 0: quit
  const char* meaning;
};

inline constexpr PadBinding PAD_BINDINGS[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, GP2X_UP, "d-pad / left stick: X pad"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GP2X_RIGHT, nullptr},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GP2X_DOWN, nullptr},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GP2X_LEFT, nullptr},
    {SDL_CONTROLLER_BUTTON_A, GP2X_A, "A: A"},
    {SDL_CONTROLLER_BUTTON_B, GP2X_B, "B: B"},
    {SDL_CONTROLLER_BUTTON_START, GP2X_START, "Start: START"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GP2X_L, "shoulders: L / R (both: quit)"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GP2X_R, nullptr},
    {SDL_CONTROLLER_BUTTON_BACK, 0, "Back: quit"},
};

struct AxisBinding {
  SDL_GameControllerAxis axis;
  uint32_t negative;  // bit while the axis is pushed below -PAD_AXIS_THRESHOLD
  uint32_t positive;  // bit while it is pushed above PAD_AXIS_THRESHOLD
};

inline constexpr int PAD_AXIS_THRESHOLD = 16000;
// The right stick drives the Y pad ("right stick: Y pad" in the help text).
inline constexpr AxisBinding AXIS_BINDINGS[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, GP2X_LEFT, GP2X_RIGHT},
    {SDL_CONTROLLER_AXIS_LEFTY, GP2X_UP, GP2X_DOWN},
    {SDL_CONTROLLER_AXIS_RIGHTX, HOST_Y4, HOST_Y2},
    {SDL_CONTROLLER_AXIS_RIGHTY, HOST_Y1, HOST_Y3},
};
