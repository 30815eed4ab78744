// The picture the console's LCD shows, as the display draws it and every
// front end shows it: one place for its size, for the way a vertical
// cartridge's picture is turned, and for the colour index of what lies
// around it.
#pragma once
#include <cstdint>

// Console lines of 224 pixels each, 144 lines.
inline constexpr int PICTURE_WIDTH = 224;
inline constexpr int PICTURE_HEIGHT = 144;

// A vertical cartridge's picture is drawn like any other (line by line, 224
// pixels a line) but is meant to be seen turned a quarter anticlockwise,
// with the console held upright: 144 pixels wide and 224 high, pixel x of
// console line y at column y and row 223 - x.
inline constexpr int TURNED_WIDTH = PICTURE_HEIGHT;
inline constexpr int TURNED_HEIGHT = PICTURE_WIDTH;
constexpr int turned_column(int /*x*/, int y) { return y; }
constexpr int turned_row(int x, int /*y*/) { return PICTURE_WIDTH - 1 - x; }
// The other way: the console pixel (x, line y) that the turned picture shows
// at a column and row.
constexpr int console_x_of_turned(int /*column*/, int row) { return PICTURE_WIDTH - 1 - row; }
constexpr int console_y_of_turned(int column, int /*row*/) { return column; }

// The colour index a host fills the area around the picture with when it
// shows the picture inside a larger frame.
inline constexpr uint8_t BORDER_INDEX = 0xFF;
