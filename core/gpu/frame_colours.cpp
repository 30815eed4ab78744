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

constexpr int MONO_SHADES = 8;
// An LCD that is not driven shows its lightest: the brightest level of the
// monochrome tint, or 12-bit white in the colour modes.
constexpr uint8_t COLOUR_WHITE = 0xF0;

// The palette table as the ports and palette RAM say now: monochrome
// palettes are otherwise rebuilt only as lines use them.
void bring_palette_up_to_date(Machine& m) {
  Display& d = m.display;
  for (uint32_t stale = d.monoPaletteDirty & 0xFFFFu; stale; stale &= stale - 1)
    ws_gpu_refreshMonoPalette(m, std::countr_zero(stale));
  if (m.ws.videoMode == 0)
    for (int shade = 0; shade < MONO_SHADES; ++shade)
      std::memcpy(d.paletteRgb[MONO_BACKGROUND_FIRST + shade], d.shadeRgb[shade], 3);
}

int new_table(FrameColours& f) {
  LineColours& c = f.drawn;
  // Never reached (each table serves a line of its own), but a table is
  // shared rather than written past the end.
  if (c.tableCount >= LINE_COLOUR_TABLES) return c.tableCount - 1;
  return c.tableCount++;
}

int table_of_palette_now(Display& d) {
  FrameColours& f = d.frameColours;
  LineColours& c = f.drawn;
  if (f.liveTable >= 0 &&
      std::memcmp(c.tables[f.liveTable], d.paletteRgb, sizeof c.tables[0]) == 0)
    return f.liveTable;
  f.liveTable = new_table(f);
  std::memcpy(c.tables[f.liveTable], d.paletteRgb, sizeof c.tables[0]);
  return f.liveTable;
}

int table_of_blank_lines(Machine& m) {
  Display& d = m.display;
  FrameColours& f = d.frameColours;
  if (f.blankTable >= 0) return f.blankTable;
  f.blankTable = new_table(f);
  const uint8_t* lightest = m.ws.videoMode == 0 ? d.schemeRgb[0] : nullptr;
  for (auto& rgb : f.drawn.tables[f.blankTable]) {
    if (lightest) {
      std::memcpy(rgb, lightest, 3);
    } else {
      rgb[0] = rgb[1] = rgb[2] = COLOUR_WHITE;
    }
  }
  // A later palette table must not be taken for this one.
  if (f.liveTable == f.blankTable) f.liveTable = -1;
  return f.blankTable;
}

void fix_lines_before(Machine& m, int end) {
  FrameColours& f = m.display.frameColours;
  if (!f.drawing) return;
  if (end > LINE_COLOUR_LINES) end = LINE_COLOUR_LINES;
  if (f.fixedLines >= end) return;
  // Most frames have no blank line: the lines then all take the palette's
  // table, in one fill.
  const int count = end - f.fixedLines;
  if (!std::memchr(&f.lineBlank[f.fixedLines], true, static_cast<size_t>(count))) {
    bring_palette_up_to_date(m);
    const int table = table_of_palette_now(m.display);
    std::memset(&f.drawn.tableOfLine[f.fixedLines], table, static_cast<size_t>(count));
    f.fixedLines = end;
    return;
  }
  int palette = -1;
  for (int y = f.fixedLines; y < end; ++y) {
    int table;
    if (f.lineBlank[y]) {
      table = table_of_blank_lines(m);
    } else {
      if (palette < 0) {
        bring_palette_up_to_date(m);
        palette = table_of_palette_now(m.display);
      }
      table = palette;
    }
    f.drawn.tableOfLine[y] = static_cast<uint8_t>(table);
  }
  f.fixedLines = end;
}

}  // namespace

void ws_gpu_beginFrameColours(Display& d, bool render) {
  FrameColours& f = d.frameColours;
  // A frame that is not drawn leaves the last drawn frame's colours.
  f.drawing = render;
  if (!render) return;
  f.fixedLines = 0;
  f.liveTable = -1;
  f.blankTable = -1;
  f.drawn.tableCount = 0;
  std::memset(f.lineBlank, 0, sizeof f.lineBlank);
}

void ws_gpu_markLineBlank(Display& d, int line) {
  if (line >= 0 && line < LINE_COLOUR_LINES) d.frameColours.lineBlank[line] = true;
}

void ws_gpu_catchUpColours(Machine& m) { fix_lines_before(m, m.scanline); }

void ws_gpu_finishFrameColours(Machine& m) {
  FrameColours& f = m.display.frameColours;
  if (!f.drawing) return;
  fix_lines_before(m, LINE_COLOUR_LINES);
  f.drawing = false;
}

const LineColours& ws_gpu_frameColours(const Display& d) { return d.frameColours.drawn; }
