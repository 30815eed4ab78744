// Which colours each line of the frame being drawn is shown in. The line
// loop composes line y (its colour indices) at the start of line y; the
// console looks those indices up during line y + 1, so a palette write made
// while the line counter reads Y already colours line Y, and lines up to
// Y - 1 keep the palette they had. Lines are therefore given their colours
// lazily: every write that can change a colour first fixes the colours of
// the lines whose look-up is over, and the start of line 144 fixes the
// rest. (Where inside line Y the look-up of line Y - 1 meets the write is
// not known to the pixel; the whole of line Y - 1 keeps the old colours.)
#include <bit>
#include <cstring>

#include "core/gpu/gpu.h"
#include "core/gpu/line_colours.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

constexpr uint8_t MONO_BACKGROUND_FIRST = 8;
constexpr int MONO_SHADES = 8;
// An LCD that is not driven shows its lightest: the brightest level of the
// monochrome tint, or 12-bit white in the colour modes.
constexpr uint8_t COLOUR_WHITE = 0xF0;

LineColours drawnColours;  // the frame being drawn, or the one last drawn
bool drawing = false;      // the frame's lines are being drawn
int fixedLines = 0;        // lines 0 .. fixedLines - 1 have their colours
bool lineBlank[LINE_COLOUR_LINES];
int liveTable = -1;        // the table last made from the palette this frame
int blankTable = -1;

// The palette table as the ports and palette RAM say now: monochrome
// palettes are otherwise rebuilt only as lines use them.
void bring_palette_up_to_date() {
  for (uint32_t stale = pWC->monoPaletteDirty & 0xFFFFu; stale; stale &= stale - 1)
    ws_gpu_refreshMonoPalette(std::countr_zero(stale));
  if (pWS->videoMode == 0)
    for (int shade = 0; shade < MONO_SHADES; ++shade)
      std::memcpy(pWC->paletteRgb[MONO_BACKGROUND_FIRST + shade], pWC->shadeRgb[shade], 3);
}

int new_table() {
  LineColours& c = drawnColours;
  // Never reached (each table serves a line of its own), but a table is
  // shared rather than written past the end.
  if (c.tableCount >= LINE_COLOUR_TABLES) return c.tableCount - 1;
  return c.tableCount++;
}

int table_of_palette_now() {
  LineColours& c = drawnColours;
  if (liveTable >= 0 && std::memcmp(c.tables[liveTable], pWC->paletteRgb, sizeof c.tables[0]) == 0)
    return liveTable;
  liveTable = new_table();
  std::memcpy(c.tables[liveTable], pWC->paletteRgb, sizeof c.tables[0]);
  return liveTable;
}

int table_of_blank_lines() {
  if (blankTable >= 0) return blankTable;
  blankTable = new_table();
  const uint8_t* lightest = pWS->videoMode == 0 ? pWC->schemeRgb[0] : nullptr;
  for (auto& rgb : drawnColours.tables[blankTable]) {
    if (lightest) {
      std::memcpy(rgb, lightest, 3);
    } else {
      rgb[0] = rgb[1] = rgb[2] = COLOUR_WHITE;
    }
  }
  // A later palette table must not be taken for this one.
  if (liveTable == blankTable) liveTable = -1;
  return blankTable;
}

void fix_lines_before(int end) {
  if (!drawing || !pWS || !pWC) return;
  if (end > LINE_COLOUR_LINES) end = LINE_COLOUR_LINES;
  if (fixedLines >= end) return;
  int palette = -1;
  for (int y = fixedLines; y < end; ++y) {
    int table;
    if (lineBlank[y]) {
      table = table_of_blank_lines();
    } else {
      if (palette < 0) {
        bring_palette_up_to_date();
        palette = table_of_palette_now();
      }
      table = palette;
    }
    drawnColours.tableOfLine[y] = static_cast<uint8_t>(table);
  }
  fixedLines = end;
}

}  // namespace

void ws_gpu_beginFrameColours(bool render) {
  // A frame that is not drawn leaves the last drawn frame's colours.
  drawing = render;
  if (!render) return;
  fixedLines = 0;
  liveTable = -1;
  blankTable = -1;
  drawnColours.tableCount = 0;
  std::memset(lineBlank, 0, sizeof lineBlank);
}

void ws_gpu_markLineBlank(int line) {
  if (line >= 0 && line < LINE_COLOUR_LINES) lineBlank[line] = true;
}

void ws_gpu_catchUpColours() { fix_lines_before(the_machine().scanline); }

void ws_gpu_finishFrameColours() {
  if (!drawing) return;
  fix_lines_before(LINE_COLOUR_LINES);
  drawing = false;
}

const LineColours& ws_gpu_frameColours() { return drawnColours; }
