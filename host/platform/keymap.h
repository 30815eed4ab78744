// The desktop's keyboard and game controllers mapped onto the handheld's
// button word and the player's controls. Every control has a name (its key
// in the config file), default keys (SDL key names) and default controller
// buttons (SDL game controller names); the bindings in force are built from
// those defaults and the config file, and drive the event handling, the
// help overlay and the key list of --help.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "host/platform/platform.h"

enum class KeyAction : uint8_t {
  Hold,        // the bit is set while the key is down
  Pulse,       // each press (and key repeat) reports the bit on one read
  Quit,        // asks the run to end
  Screenshot,  // saves the shown picture to a numbered PNG file
  // The player's controls (host/platform/player.h); bit is unused except
  // for Slot, where it is the slot number.
  FastForward,   // emulation as fast as the host allows while held
  Rewind,        // back in time while held
  Pause,         // each press stops or restarts the emulation
  FrameAdvance,  // each press while paused emulates one frame
  Rotate,        // turns the picture and the controls a quarter
  Ghosting,      // the LCD ghosting filter on or off
  Help,          // the key list over the picture on or off
  Slot,          // loads state slot bit; with Shift saves it
  Fullscreen,    // full screen on or off
};

// One control the player can bind.
struct InputControl {
  const char* name;  // its key in the config file's [keyboard] and [controller]
  uint32_t bit;
  KeyAction action;
  const char* meaning;      // for the help text
  const char* defaultKeys;  // SDL key names, ", " between them
  const char* defaultPad;   // SDL game controller button names
};

// The volume buttons pulse: the machine changes the volume once per read
// while they are held, and the desktop reads the buttons thousands of times a
// second, so a held key would jump from 100 to 0 at once.
inline constexpr InputControl INPUT_CONTROLS[] = {
    {"up", BUTTON_UP, KeyAction::Hold, "X1 (up)", "Up", "dpup"},
    {"right", BUTTON_RIGHT, KeyAction::Hold, "X2 (right)", "Right", "dpright"},
    {"down", BUTTON_DOWN, KeyAction::Hold, "X3 (down)", "Down", "dpdown"},
    {"left", BUTTON_LEFT, KeyAction::Hold, "X4 (left)", "Left", "dpleft"},
    {"y1", BUTTON_Y1, KeyAction::Hold, "Y1 (up)", "W", ""},
    {"y2", BUTTON_Y2, KeyAction::Hold, "Y2 (right)", "D", ""},
    {"y3", BUTTON_Y3, KeyAction::Hold, "Y3 (down)", "S", ""},
    {"y4", BUTTON_Y4, KeyAction::Hold, "Y4 (left)", "A", ""},
    {"a", BUTTON_A, KeyAction::Hold, "A", "X", "a"},
    {"b", BUTTON_B, KeyAction::Hold, "B", "Z", "b"},
    {"start", BUTTON_START, KeyAction::Hold, "START", "Return, Keypad Enter", "start"},
    {"volume_down", BUTTON_VOL_DOWN, KeyAction::Pulse, "volume down", "-, Keypad -", ""},
    {"volume_up", BUTTON_VOL_UP, KeyAction::Pulse, "volume up", "=, Keypad +", ""},
    {"screenshot", 0, KeyAction::Screenshot, "screenshot (screenshots/NAME-NNN.png in the data folder)", "F12", ""},
    {"quit", 0, KeyAction::Quit, "quit (saves are written)", "Escape", "back"},
    {"fast_forward", 0, KeyAction::FastForward, "fast-forward while held (sound off)", "Tab", "y"},
    {"rewind", 0, KeyAction::Rewind, "rewind while held (up to 12 s back)", "Backspace", ""},
    {"pause", 0, KeyAction::Pause, "pause / resume", "P", ""},
    {"frame_advance", 0, KeyAction::FrameAdvance, "one frame on while paused", ".", ""},
    {"rotate", 0, KeyAction::Rotate, "turn picture and controls (see README)", "R", ""},
    {"ghosting", 0, KeyAction::Ghosting, "LCD ghosting filter on / off", "G", ""},
    {"fullscreen", 0, KeyAction::Fullscreen, "full screen on / off", "", ""},
    {"help", 0, KeyAction::Help, "this key list over the picture", "F1", ""},
    {"slot_0", 0, KeyAction::Slot, "state slot 0", "0", ""},
    {"slot_1", 1, KeyAction::Slot, "state slot 1", "1", ""},
    {"slot_2", 2, KeyAction::Slot, "state slot 2", "2", ""},
    {"slot_3", 3, KeyAction::Slot, "state slot 3", "3", ""},
    {"slot_4", 4, KeyAction::Slot, "state slot 4", "4", ""},
    {"slot_5", 5, KeyAction::Slot, "state slot 5", "5", ""},
    {"slot_6", 6, KeyAction::Slot, "state slot 6", "6", ""},
    {"slot_7", 7, KeyAction::Slot, "state slot 7", "7", ""},
    {"slot_8", 8, KeyAction::Slot, "state slot 8", "8", ""},
    {"slot_9", 9, KeyAction::Slot, "state slot 9", "9", ""},
};
inline constexpr int INPUT_CONTROL_COUNT = sizeof INPUT_CONTROLS / sizeof INPUT_CONTROLS[0];

// A key or controller button bound to a control.
struct KeyBinding {
  SDL_Scancode scancode;  // keyboard bindings
  SDL_GameControllerButton button;  // controller bindings
  uint32_t bit;
  KeyAction action;
  const char* key;      // the key's or button's name, for the help text
  const char* meaning;  // for the help text
};

inline constexpr int MAX_BINDINGS = 128;

// The bindings in force (the defaults until the config file changes them).
int key_binding_count();
const KeyBinding* key_bindings();
int pad_binding_count();
const KeyBinding* pad_bindings();

// Back to the defaults of INPUT_CONTROLS.
void input_bindings_reset();
// Binds control `name` to the keys (or, for pad, controller buttons) of
// value, a list of names with ", " between them ("" or "none": nothing),
// replacing what it had. False with the reason in error (the name unknown,
// a key or button SDL does not know, too many bindings); nothing changes then.
bool input_bind(const char* name, const char* value, bool pad, char* error, int errorSize);
// The bindings of a control as a config value ("Return, Keypad Enter").
void input_binding_text(const char* name, bool pad, char* out, int size);

// The sticks: which one drives each pad (left, right or none).
enum class StickChoice : uint8_t { None, Left, Right };
struct StickSettings {
  StickChoice xPad = StickChoice::Left;
  StickChoice yPad = StickChoice::Right;
};
StickSettings& stick_settings();
inline constexpr int PAD_AXIS_THRESHOLD = 16000;

// The help lines: the controls with their keys, the slots together while
// they are bound to 0-9. Returns the count; fills at most max.
struct HelpLine {
  char key[40];
  const char* meaning;
};
int input_help_lines(HelpLine* out, int max);
