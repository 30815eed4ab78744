// The colours of a drawn frame, line by line. The console looks a line's
// colour indices up while it draws the line after it, so a palette written
// in the middle of a frame recolours the lines from there on and leaves the
// lines above as they were: one table of 256 colours cannot hold such a
// frame. Each line names the table its pixels were looked up in; lines
// drawn with the same colours share a table, so a frame whose palette never
// changed while it was drawn has one.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/gpu/picture.h"

inline constexpr int LINE_COLOUR_LINES = PICTURE_HEIGHT;
// A new table is only made for lines whose colours were fixed at once, at
// least one line each, and the blank lines of a frame share one more.
inline constexpr int LINE_COLOUR_TABLES = LINE_COLOUR_LINES + 1;

struct LineColours {
  uint8_t tableCount = 1;                         // tables in use, at least one
  uint8_t tableOfLine[LINE_COLOUR_LINES] = {};    // per console line
  uint8_t tables[LINE_COLOUR_TABLES][256][3] = {};

  // The 256 colours of console line y's indices.
  const uint8_t (*line(int y) const)[3] { return tables[tableOfLine[y]]; }

  // Every line through the one table given.
  void setSingle(const uint8_t table[256][3]) {
    tableCount = 1;
    std::memset(tableOfLine, 0, sizeof tableOfLine);
    std::memcpy(tables[0], table, sizeof tables[0]);
  }

  // A copy of another frame's colours; only the tables in use are copied.
  void copyFrom(const LineColours& other) {
    tableCount = other.tableCount;
    std::memcpy(tableOfLine, other.tableOfLine, sizeof tableOfLine);
    std::memcpy(tables, other.tables, sizeof tables[0] * tableCount);
  }
};
