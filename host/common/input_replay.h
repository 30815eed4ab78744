// Input replay: a run's buttons read from a text file instead of the
// devices, or a live run's buttons written to one.
//
// The file has one line per change, "FRAME BUTTONS": FRAME is the number of
// frames emulated when the buttons were read (they act from that frame on),
// BUTTONS is "-" for none, names joined by '+' (UP, DOWN, LEFT, RIGHT, START,
// A, B, SELECT, L, R, X, Y, Y1, Y2, Y3, Y4, VOLDOWN, VOLUP, PUSH and the
// diagonals UPLEFT, UPRIGHT, DOWNLEFT, DOWNRIGHT) or the
// button word as a hexadecimal number ("0x1001"). Frame numbers never go
// down. Blank lines and text after '#' are ignored; lines may be of any
// length.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct InputChange {
  int frame;
  uint32_t buttons;
};
// Parses the text of an input file into its changes, in file order. False
// with *error = "line N: CAUSE" for the first line that is not valid.
bool parse_input_text(std::string_view text, std::vector<InputChange>* changes, std::string* error);

// Reads a replay file; false with one line on stderr when it cannot be read
// or a line is not valid: "kest: input file PATH, line N: CAUSE".
bool input_play_open(const char* path);
bool input_play_active();
// The buttons held at the given frame: those of the last line at or before it.
uint32_t input_play_buttons(int frame);

// Starts a recording; false with one line on stderr when the file cannot be
// created.
bool input_record_open(const char* path);
// Called on every button read; writes a line when the buttons changed.
void input_record(int frame, uint32_t buttons);
// Ends replay and recording.
void input_replay_close();

// The button word in the file's notation; parsing back gives the same word.
void format_buttons(uint32_t buttons, char* out, int outSize);
// Parses BUTTONS; false when it is not valid.
bool parse_buttons(const char* text, uint32_t* buttons);
