// The window's messages and badges.
#include "host/platform/osd.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/platform/font.h"

namespace {

constexpr int MESSAGE_SIZE = 160;
constexpr int MAX_LINES = 3;
constexpr int PAD = 2;  // around the text, inside its box
constexpr uint32_t TEXT = 0xFFFFFFFFu;
constexpr uint32_t BADGE_TEXT = 0xFFFFE060u;

// An empty string here means no message; messageUntil, in SDL ticks, counts only while there is
// text.
char message[MESSAGE_SIZE];
uint32_t messageUntil = 0;

// The box behind a text: the picture darkened to a quarter, so the text
// reads over any scene and the scene still shows through.
void darken(uint32_t* pixels, int width, int height, int x0, int y0, int x1, int y1) {
  // The bounds are clamped, so a box may hang over an edge. The mask drops the bits each channel's
  // shift spills into its neighbour: 0xFF8040 becomes 0x3F2010.
  for (int y = y0 < 0 ? 0 : y0; y < y1 && y < height; ++y)
    for (int x = x0 < 0 ? 0 : x0; x < x1 && x < width; ++x)
      pixels[y * width + x] = 0xFF000000u | ((pixels[y * width + x] >> 2) & 0x003F3F3Fu);
}

// Breaks the message into lines of at most `columns` characters, at spaces
// or slashes where it can. Returns the count.
int wrap(const char* text, int columns, char lines[MAX_LINES][MESSAGE_SIZE]) {
  int n = 0;
  const size_t length = std::strlen(text);
  size_t start = 0;
  // Text left over after MAX_LINES lines is dropped.
  while (start < length && n < MAX_LINES) {
    size_t end = length;
    if (end - start > static_cast<size_t>(columns)) {
      end = start + static_cast<size_t>(columns);
      // Looks back from the limit for a break: a space goes to neither line, a slash stays on the
      // upper one. With 10 columns "STATE 3 SAVED" gives "STATE 3" and "SAVED". Finding none, it
      // cuts the word at the limit.
      for (size_t i = end; i > start + 1; --i) {
        if (text[i] == ' ' || text[i - 1] == '/') {
          end = i;
          break;
        }
      }
    }
    const size_t count = end - start;
    std::memcpy(lines[n], text + start, count);
    lines[n][count] = '\0';
    ++n;
    start = end;
    while (start < length && text[start] == ' ') ++start;
  }
  return n;
}

const char* badge_text(OsdBadge badge) {
  switch (badge) {
    case OsdBadge::Paused:
      return "PAUSED";
    case OsdBadge::FastForward:
      return ">> FAST";
    case OsdBadge::Rewind:
      return "<< REWIND";
    case OsdBadge::None:
      break;
  }
  // Null tells osd_draw to draw no badge.
  return nullptr;
}

}  // namespace

void osd_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Longer text is cut to MESSAGE_SIZE - 1 characters, so any piece of it fits a line buffer in
  // wrap.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  messageUntil = SDL_GetTicks() + OSD_MESSAGE_MS;
}

void osd_clear() {
  message[0] = '\0';
  messageUntil = 0;
}

const char* osd_current_message() {
  // The macro compares by signed difference, so the deadline survives the tick counter's wrap.
  // Emptying the text keeps an expired message from returning when that difference changes sign
  // much later.
  if (message[0] && SDL_TICKS_PASSED(SDL_GetTicks(), messageUntil)) message[0] = '\0';
  return message;
}

void osd_draw(uint32_t* pixels, int width, int height, OsdBadge badge) {
  if (const char* b = badge_text(badge)) {
    const int w = static_cast<int>(std::strlen(b)) * FONT_CELL_W - 1 + 2 * PAD;
    const int x = width - w - PAD;
    darken(pixels, width, height, x, PAD, x + w, PAD + FONT_GLYPH_H + 2 * PAD);
    font_draw_text(pixels, width, height, x + PAD, 2 * PAD, b, BADGE_TEXT);
  }
  const char* text = osd_current_message();
  if (!text[0]) return;
  char lines[MAX_LINES][MESSAGE_SIZE];
  // PAD is taken four times: outside and inside the box, on both sides.
  const int columns = (width - 4 * PAD) / FONT_CELL_W;
  const int n = wrap(text, columns, lines);
  // The last line needs only its glyph height, so one line gap is taken off.
  const int boxHeight = n * FONT_CELL_H - (FONT_CELL_H - FONT_GLYPH_H) + 2 * PAD;
  const int top = height - boxHeight - PAD;
  darken(pixels, width, height, PAD, top, width - PAD, top + boxHeight);
  for (int i = 0; i < n; ++i)
    font_draw_text(pixels, width, height, 2 * PAD, top + PAD + i * FONT_CELL_H, lines[i], TEXT);
}
