// The built-in font of the window's texts (key list, messages, badges):
// 5 x 7 glyphs in cells of 6 x 9, upper case only (lower case is drawn as
// upper case), an outlined box for a character it lacks.
#pragma once
#include <cstdint>

inline constexpr int FONT_GLYPH_W = 5;
inline constexpr int FONT_GLYPH_H = 7;
inline constexpr int FONT_CELL_W = 6;  // a glyph and a column of space
inline constexpr int FONT_CELL_H = 9;

// Draws text from (x, y), its top-left, into out (width x height pixels),
// clipped at the edges.
void font_draw_text(uint32_t* out, int width, int height, int x, int y, const char* text, uint32_t colour);
