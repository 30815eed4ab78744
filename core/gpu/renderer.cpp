// The scanline renderer: one line of the 224 x 144 picture per call, as
// colour indices (16 * palette + colour value) written straight into the
// machine's picture. Layers are drawn in order, each over the previous one:
// background and screen 1, screen 2 inside or outside its window, sprites.
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/gpu/gpu.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/port_bits.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

constexpr int LAST_COLUMN = PICTURE_WIDTH - 1;

// Screen map entries.
constexpr uint16_t MAP_TILE = 0x01FF;
constexpr int MAP_PALETTE_SHIFT = 9;
constexpr uint16_t MAP_BANK = 0x2000;
constexpr uint16_t MAP_HFLIP = 0x4000;
constexpr uint16_t MAP_VFLIP = 0x8000;
constexpr uint32_t MAP_BASE_UNIT = 0x800;

// Sprite attribute words.
constexpr uint32_t SPR_TILE = 0x01FF;
constexpr int SPR_PALETTE_SHIFT = 9;
constexpr uint32_t SPR_OUTSIDE = 0x1000;
constexpr uint32_t SPR_HFLIP = 0x4000;
constexpr uint32_t SPR_VFLIP = 0x8000;
constexpr int SPR_FIRST_PALETTE = 8;
// Positions past these stand for negative ones (the sprite hangs off the top
// or left edge).
constexpr int SPR_Y_WRAP = 150;
constexpr int SPR_X_WRAP = 229;

// Palettes with bit 2 set treat colour value 0 as transparent; in the 4 bpp
// modes (videoMode above 4) every palette does.
constexpr int PALETTE_TRANSPARENT_BIT = 4;
constexpr uint8_t MODE_LAST_OPAQUE = 4;

// Whole tile rows are handled eight pixels at a time in a 64-bit word. The
// values are at most 15 and the palette base at most 240, so adding the base
// to every byte never carries into the next byte.
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;

// A palette's base index, 16 * p, in every byte.
constexpr auto PALETTE_BASES = [] {
  std::array<uint64_t, 16> bases{};
  for (uint64_t p = 0; p < 16; ++p) bases[p] = (p << 4) * EVERY_BYTE;
  return bases;
}();

inline uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

// 0xFF in every byte of row that is not zero. With SSE2 that is one byte
// compare of all eight; otherwise (bytes at most 15) adding 0x7F sets bit 7
// exactly for the non-zero ones, without carrying further.
inline uint64_t opaque_bytes(uint64_t row) {
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i pixels = _mm_cvtsi64_si128(static_cast<long long>(row));
  const __m128i zero = _mm_cmpeq_epi8(pixels, _mm_setzero_si128());
  return ~static_cast<uint64_t>(_mm_cvtsi128_si64(zero));
#else
  return (((row + 0x7F * EVERY_BYTE) & (0x80 * EVERY_BYTE)) >> 7) * 0xFF;
#endif
}

// Whether the 64 bytes of a map row at a and b are the same: asked for every
// line of both screens, so it is four 16-byte compares rather than a call.
inline bool same_map_row_bytes(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__) && defined(__x86_64__)
  auto same16 = [&](int i) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
  };
  const __m128i same = _mm_and_si128(_mm_and_si128(same16(0), same16(16)),
                                     _mm_and_si128(same16(32), same16(48)));
  return _mm_movemask_epi8(same) == 0xFFFF;
#else
  return std::memcmp(a, b, MAP_ROW_BYTES) == 0;
#endif
}

// A whole row with colour value 0 transparent: its pixels go over under,
// eight at a time and without a branch per pixel.
inline uint64_t blend_row(uint64_t row, uint8_t base, uint64_t under) {
  const uint64_t keep = opaque_bytes(row);
  return ((row + base * EVERY_BYTE) & keep) | (under & ~keep);
}

// n (1-8) pixels of an opaque sprite row; the partial rows that the edges of
// the picture or the window cut are unrolled by count.
inline void copy_opaque(uint8_t* dst, const uint8_t* src, int n, uint8_t base) {
  if (n == 8) {
    store8(dst, load8(src) + base * EVERY_BYTE);
    return;
  }
  switch (n) {
    case 7: dst[6] = static_cast<uint8_t>(src[6] + base); [[fallthrough]];
    case 6: dst[5] = static_cast<uint8_t>(src[5] + base); [[fallthrough]];
    case 5: dst[4] = static_cast<uint8_t>(src[4] + base); [[fallthrough]];
    case 4: dst[3] = static_cast<uint8_t>(src[3] + base); [[fallthrough]];
    case 3: dst[2] = static_cast<uint8_t>(src[2] + base); [[fallthrough]];
    case 2: dst[1] = static_cast<uint8_t>(src[1] + base); [[fallthrough]];
    case 1: dst[0] = static_cast<uint8_t>(src[0] + base); break;
    default: break;
  }
}

constexpr int TILE_BYTES = 64;
constexpr int TILE_ROW_BYTES = 8;
// Shifting the bank bit down by this gives the upper bank's slot offset (512).
constexpr int MAP_BANK_TO_SLOT_SHIFT = 4;
static_assert((MAP_BANK >> MAP_BANK_TO_SLOT_SHIFT) == WS_TILE_SLOTS / 2);
constexpr int MAP_FLIP_SHIFT = 14;
static_assert((MAP_HFLIP >> MAP_FLIP_SHIFT) == 1 && (MAP_VFLIP >> MAP_FLIP_SHIFT) == 2);
// Palettes 4-7 and 12-15 (bit 2 set).
constexpr uint32_t PALETTES_WITH_TRANSPARENT_BIT = 0xF0F0;

inline uint32_t entry_palette(uint32_t entry) { return (entry >> MAP_PALETTE_SHIFT) & 0xF; }

// Map row `row` of a screen as the bytes at mapRow stand now, decoded again
// only when they (or the colour mode) changed since the last look.
const MapRowCache& decoded_map_row(Machine& m, int screen, const uint8_t* mapRow, int row) {
  MapRowCache& r = m.display.caches.mapRows[screen][row];
  const uint8_t mode = m.ws.videoMode;
  if (r.valid && r.mode == mode && same_map_row_bytes(r.bytes, mapRow)) return r;
  r.valid = true;
  r.mode = mode;
  ++r.version;
  std::memcpy(r.bytes, mapRow, MAP_ROW_BYTES);
  const uint32_t bankMask = mode > 3 ? MAP_BANK : 0;
  for (int c = 0; c < MAP_COLUMNS; ++c) {
    const uint32_t entry = static_cast<uint32_t>(mapRow[2 * c] | (mapRow[2 * c + 1] << 8));
    MapColumn& column = r.columns[c];
    column.palette = static_cast<uint8_t>(entry_palette(entry));
    column.base = PALETTE_BASES[column.palette];
    column.slot = static_cast<uint16_t>((entry & MAP_TILE) |
                                        ((entry & bankMask) >> MAP_BANK_TO_SLOT_SHIFT));
    column.variant = static_cast<uint8_t>(entry >> MAP_FLIP_SHIFT);
  }
  return r;
}

// Composes the given columns (bit c: map column c) of map line `tileRow` of
// a decoded map row: each column's tile row in its place, with the palette
// base added. Screen 1 puts `under` (the background colour) where a pixel is
// transparent; screen 2 keeps the mask of the pixels it draws instead. In the
// 4 bpp modes every palette is transparent, and that loop has no test per
// tile.
template <bool kScreen2, bool kAllTransparent>
void compose_tiles(Machine& m, const MapRowCache& map, int tileRow, uint8_t under, uint32_t columns,
                   uint8_t* pixels, uint8_t* opaque) {
  Display& d = m.display;
  // Start of each (vertical flip, horizontal flip) variant of the tile row in
  // the cache, indexed by bits 15-14 of the map entry; slot k's row sits
  // 64 * k bytes further on.
  const uint8_t* plain = &d.tileCache[0][0][0];
  const uint8_t* mirrored = &d.tileCacheFlipped[0][0][0];
  const uint8_t* rows[4] = {plain + TILE_ROW_BYTES * tileRow, mirrored + TILE_ROW_BYTES * tileRow,
                            plain + TILE_ROW_BYTES * (7 - tileRow),
                            mirrored + TILE_ROW_BYTES * (7 - tileRow)};
  const uint32_t transparentPalettes = PALETTES_WITH_TRANSPARENT_BIT;
  const uint64_t underRow = under * EVERY_BYTE;
  for (; columns; columns &= columns - 1) {
    const int c = std::countr_zero(columns);
    const MapColumn column = map.columns[c];
    if (d.tileDirty[column.slot]) ws_tileCache_decodeSlot(m, column.slot);
    const uint64_t row = load8(rows[column.variant] + TILE_BYTES * column.slot);
    const bool transparent = kAllTransparent || (transparentPalettes & (1u << column.palette));
    uint8_t* out = pixels + 8 * c;
    uint64_t composed = row + column.base;
    if constexpr (kScreen2) {
      const uint64_t keep = transparent ? opaque_bytes(row) : ~0ull;
      store8(opaque + 8 * c, keep);
      store8(opaque + 8 * c + MAP_LINE_PIXELS, keep);
    } else if (transparent) {
      const uint64_t keep = opaque_bytes(row);
      composed = (composed & keep) | (underRow & ~keep);
    }
    store8(out, composed);
    store8(out + MAP_LINE_PIXELS, composed);
  }
}

// Whether a composed line still shows what composing it again would give:
// the same map row bytes, mode and background, and none of its tiles changed
// since. Most frames change no tile at all, which one comparison shows.
bool composed_line_current(Display& d, ComposedLine& line, const MapRowCache& map, uint8_t under) {
  if (!line.valid || line.mapVersion != map.version || line.mode != map.mode || line.under != under)
    return false;
  const TileChanges& changes = d.tileChanges;
  if (line.tileStamp == changes.count) return true;
  if (changes.allMarkedAt > line.tileStamp) return false;
  for (const MapColumn& column : map.columns)
    if (changes.markedAt[column.slot] > line.tileStamp) return false;
  line.tileStamp = changes.count;
  return true;
}

// A run of picture columns lo..hi a screen covers on a line.
struct Span {
  int lo, hi;
};
constexpr Span WHOLE_LINE = {0, LAST_COLUMN};
constexpr uint32_t ALL_MAP_COLUMNS = 0xFFFFFFFFu;

// The map columns (bit c: column c) that the spans of the picture show at
// horizontal scroll scrollX, wrapping at the map's right edge.
inline uint32_t map_columns_shown(uint8_t scrollX, const Span* spans, int count) {
  uint32_t columns = 0;
  for (int i = 0; i < count; ++i) {
    const int first = (scrollX + spans[i].lo) >> 3;
    const int n = ((scrollX + spans[i].hi) >> 3) - first + 1;  // 29 at most
    columns |= std::rotl((1u << n) - 1, first & (MAP_COLUMNS - 1));
  }
  return columns;
}

// Line `line` of the picture through screen `screen`'s map: the map line it
// falls on (256 pixels, and for screen 2 their mask), with at least the
// columns the spans show at scrollX composed. What is composed is kept while
// it stays current, so the next lines and frames showing the same map line,
// at any scroll, compose only columns none of them showed before.
template <bool kScreen2>
int composed_map_line(Machine& m, uint32_t mapBase, uint8_t scrollX, uint8_t scrollY, int line,
                      uint8_t under, const Span* spans, int spanCount) {
  Display& d = m.display;
  const int y = (scrollY + line) & 0xFF;
  const int mapRow = y >> 3;
  const MapRowCache& map =
      decoded_map_row(m, kScreen2, m.ws.ram + mapBase + MAP_ROW_BYTES * mapRow, mapRow);
  ComposedScreen& screen = d.caches.composed[kScreen2];
  ComposedLine& composed = screen.lines[y];
  if (!composed_line_current(d, composed, map, under)) {
    composed.valid = true;
    composed.mapVersion = map.version;
    composed.mode = map.mode;
    composed.under = under;
    composed.tileStamp = d.tileChanges.count;
    composed.columns = 0;
  }
  if (composed.columns == ALL_MAP_COLUMNS) return y;
  const uint32_t missing = map_columns_shown(scrollX, spans, spanCount) & ~composed.columns;
  if (!missing) return y;
  uint8_t* pixels = screen.pixels[y];
  uint8_t* opaque = d.caches.screen2Opaque[y];
  if (m.ws.videoMode > MODE_LAST_OPAQUE)
    compose_tiles<kScreen2, true>(m, map, y & 7, under, missing, pixels, opaque);
  else
    compose_tiles<kScreen2, false>(m, map, y & 7, under, missing, pixels, opaque);
  composed.columns |= missing;
  return y;
}

// Screen 1 writes every column of the line; its transparent pixels show the
// background colour. The map line wraps at 256 pixels, which its second copy
// in the composed line holds.
void draw_screen1(Machine& m, uint8_t* dst, uint32_t mapBase, uint8_t scrollX, uint8_t scrollY,
                  int line, uint8_t background) {
  const int y =
      composed_map_line<false>(m, mapBase, scrollX, scrollY, line, background, &WHOLE_LINE, 1);
  std::memcpy(dst, m.display.caches.composed[0].pixels[y] + scrollX, PICTURE_WIDTH);
}

// The map base port: three bits per screen in monochrome mode (16 KiB of
// RAM), four in colour mode.
inline uint8_t map_bases(const Machine& m) {
  return m.ws.ioPorts[port::MAP_BASE] & portBitsNow(port::MAP_BASE, m.ws.videoMode != 0);
}

// n pixels of src over out where keep says so. Blending a pixel twice gives
// the same pixel, so a run of a block's width or more ends with one last
// block that may overlap the one before.
inline void blend_run(uint8_t* out, const uint8_t* src, const uint8_t* keep, int n) {
#if defined(__SSE2__) && defined(__x86_64__)
  if (n >= 16) {
    auto at = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    auto blend16 = [&](int i) {
      const __m128i k = at(keep + i);
      const __m128i v =
          _mm_or_si128(_mm_and_si128(k, at(src + i)), _mm_andnot_si128(k, at(out + i)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    };
    for (int i = 0; i + 16 <= n; i += 16) blend16(i);
    if (n & 15) blend16(n - 16);
    return;
  }
#endif
  auto blend8 = [&](int i) {
    const uint64_t k = load8(keep + i);
    store8(out + i, (load8(src + i) & k) | (load8(out + i) & ~k));
  };
  if (n < 8) {
    for (int i = 0; i < n; ++i)
      if (keep[i]) out[i] = src[i];
  } else {
    for (int i = 0; i + 8 <= n; i += 8) blend8(i);
    if (n & 7) blend8(n - 8);
  }
}

// Columns lo..hi of screen 2's map line y over what screen 1 put there.
void draw_screen2_span(Machine& m, uint8_t* dst, int y, uint8_t scrollX, int lo, int hi) {
  const uint8_t* src = m.display.caches.composed[1].pixels[y];
  const uint8_t* keep = m.display.caches.screen2Opaque[y];
  const int start = (scrollX + lo) & 0xFF;
  blend_run(dst + lo, src + start, keep + start, hi - lo + 1);
}

void draw_screen2(Machine& m, uint8_t* dst, int line) {
  const uint8_t* P = m.ws.ioPorts;
  const uint8_t sx = P[port::SCR2_X];
  const uint8_t ctrl = P[port::DISPLAY_CTRL];
  // The runs of columns the screen covers on this line: all of them, the
  // window's, or those either side of it.
  Span spans[2];
  int count = 0;
  auto cover = [&](int lo, int hi) {
    if (lo <= hi) spans[count++] = {lo, hi};
  };
  if (!(ctrl & DISPLAY_SCR2_WIN_ENABLE)) {
    cover(0, LAST_COLUMN);
  } else {
    const int left = P[port::SCR2_WIN_X0], top = P[port::SCR2_WIN_Y0];
    const int right = P[port::SCR2_WIN_X1], bottom = P[port::SCR2_WIN_Y1];
    const bool lineInside = top <= line && line <= bottom;
    const bool outside = ctrl & DISPLAY_SCR2_WIN_OUTSIDE;
    if (!outside) {
      // A window whose left edge is past its right edge holds no column.
      if (lineInside) cover(left, right < LAST_COLUMN ? right : LAST_COLUMN);
    } else if (!lineInside || left > right) {
      cover(0, LAST_COLUMN);
    } else {
      cover(0, left - 1 < LAST_COLUMN ? left - 1 : LAST_COLUMN);
      cover(right + 1, LAST_COLUMN);
    }
  }
  if (!count) return;
  const uint32_t mapBase = (map_bases(m) >> 4) * MAP_BASE_UNIT;
  const int y = composed_map_line<true>(m, mapBase, sx, P[port::SCR2_Y], line, 0, spans, count);
  for (int i = 0; i < count; ++i) draw_screen2_span(m, dst, y, sx, spans[i].lo, spans[i].hi);
}

// The pixels of one sprite row that fall in columns lo..hi.
inline void draw_sprite_span(uint8_t* dst, const uint8_t* row, int x, int lo, int hi, uint8_t base,
                             bool transparent) {
  if (lo < x) lo = x;
  if (hi > x + 7) hi = x + 7;
  if (lo < 0) lo = 0;
  if (hi > LAST_COLUMN) hi = LAST_COLUMN;
  if (lo > hi) return;
  const uint8_t* src = row + (lo - x);
  uint8_t* out = dst + lo;
  const int n = hi - lo + 1;
  if (!transparent) {
    copy_opaque(out, src, n, base);
    return;
  }
  if (n == 8) {
    store8(out, blend_row(load8(src), base, load8(out)));
    return;
  }
  for (int i = 0; i < n; ++i)
    if (src[i]) out[i] = static_cast<uint8_t>(src[i] + base);
}

// The horizontal position of an entry, negative off the left edge.
inline int sprite_x(const uint8_t* e) { return e[3] > SPR_X_WRAP ? e[3] - 256 : e[3]; }

// The table is latched once per frame, after the last visible line; the
// lists are made again after each change of it.
void update_sprite_lines(const Machine& m, SpriteLines& s) {
  if (s.valid) return;
  const int count = m.ws.spriteCount < WS_SPRITE_MAX ? m.ws.spriteCount : WS_SPRITE_MAX;
  s.valid = true;
  std::memset(s.entryCount, 0, sizeof s.entryCount);
  for (int i = count - 1; i >= 0; --i) {
    const uint8_t* e = m.ws.spriteTable + 4 * i;
    const int x = sprite_x(e);
    if (x <= -8 || x >= PICTURE_WIDTH) continue;
    const int y = e[2] - (e[2] > SPR_Y_WRAP ? 256 : 0);
    const uint32_t attr = static_cast<uint32_t>(e[0] | (e[1] << 8));
    const int palette = SPR_FIRST_PALETTE + ((attr >> SPR_PALETTE_SHIFT) & 7);
    SpriteEntry& sprite = s.sprites[i];
    sprite.x = static_cast<int16_t>(x);
    sprite.y = static_cast<int16_t>(y);
    sprite.slot = static_cast<uint16_t>(attr & SPR_TILE);
    sprite.flips =
        static_cast<uint8_t>(((attr & SPR_HFLIP) ? 1 : 0) | ((attr & SPR_VFLIP) ? 2 : 0));
    sprite.base = static_cast<uint8_t>(palette << 4);
    sprite.palette0Clear = palette & PALETTE_TRANSPARENT_BIT;
    sprite.outside = attr & SPR_OUTSIDE;
    const int from = y < 0 ? 0 : y;
    const int to = y + 7 < PICTURE_HEIGHT ? y + 7 : PICTURE_HEIGHT - 1;
    for (int line = from; line <= to; ++line)
      s.entries[line][s.entryCount[line]++] = static_cast<uint8_t>(i);
  }
}

void draw_sprites(Machine& m, uint8_t* dst, int line) {
  SpriteLines& spriteLines = m.display.caches.spriteLines;
  update_sprite_lines(m, spriteLines);
  const int n = spriteLines.entryCount[line];
  if (!n) return;
  const uint8_t* P = m.ws.ioPorts;
  // With the sprite window off (or degenerate, left equal to right) the
  // rectangle used holds the whole picture and no sprite is "outside".
  const bool windowOn = (P[port::DISPLAY_CTRL] & DISPLAY_SPR_WIN_ENABLE) &&
                        P[port::SPR_WIN_X0] != P[port::SPR_WIN_X1];
  int left = 0, top = 0, right = PICTURE_WIDTH, bottom = PICTURE_HEIGHT;
  if (windowOn) {
    left = P[port::SPR_WIN_X0];
    top = P[port::SPR_WIN_Y0];
    right = P[port::SPR_WIN_X1];
    bottom = P[port::SPR_WIN_Y1];
  }
  const bool lineInside = top <= line && line <= bottom;
  const bool allTransparent = m.ws.videoMode > MODE_LAST_OPAQUE;
  Display& d = m.display;
  const uint8_t* entries = spriteLines.entries[line];
  // The highest entry first, so that entry 0 ends up on top.
  for (int k = 0; k < n; ++k) {
    const SpriteEntry& sprite = spriteLines.sprites[entries[k]];
    // Row 7 - r of a vertically flipped tile is r with its low bits flipped.
    const int tileRow = (line - sprite.y) ^ ((sprite.flips & 2) ? 7 : 0);
    if (d.tileDirty[sprite.slot]) ws_tileCache_decodeSlot(m, sprite.slot);
    const uint8_t* row = (sprite.flips & 1) ? d.tileCacheFlipped[sprite.slot][tileRow]
                                            : d.tileCache[sprite.slot][tileRow];
    const int x = sprite.x;
    const uint8_t base = sprite.base;
    const bool transparent = allTransparent || sprite.palette0Clear;
    if (!windowOn && x >= 0 && x <= PICTURE_WIDTH - 8) {
      // Wholly inside the picture: the common case, eight pixels at once.
      uint8_t* out = dst + x;
      store8(out, transparent ? blend_row(load8(row), base, load8(out))
                              : load8(row) + base * EVERY_BYTE);
      continue;
    }
    const bool outside = windowOn && sprite.outside;
    if (!outside) {
      if (lineInside) draw_sprite_span(dst, row, x, left, right, base, transparent);
    } else if (!lineInside || left > right) {
      draw_sprite_span(dst, row, x, 0, LAST_COLUMN, base, transparent);
    } else {
      draw_sprite_span(dst, row, x, 0, left - 1, base, transparent);
      draw_sprite_span(dst, row, x, right + 1, LAST_COLUMN, base, transparent);
    }
  }
}

// Line `line` with at least one layer on, over the background colour.
[[gnu::noinline]] void draw_layers(Machine& m, uint8_t* dst, int line, uint8_t ctrl,
                                   uint8_t background) {
  const uint8_t* P = m.ws.ioPorts;
  if (ctrl & DISPLAY_SCR1_ENABLE)
    draw_screen1(m, dst, (map_bases(m) & 0xF) * MAP_BASE_UNIT, P[port::SCR1_X],
                 P[port::SCR1_Y], line, background);
  else
    std::memset(dst, background, PICTURE_WIDTH);
  if (ctrl & DISPLAY_SCR2_ENABLE) draw_screen2(m, dst, line);
  if (ctrl & DISPLAY_SPR_ENABLE) draw_sprites(m, dst, line);
}

constexpr uint8_t EVERY_LAYER = DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE;

// Line `line` of the picture. A line with every layer off (a processor-bound
// program's whole frame) is a fill and no more; the layers are drawn apart,
// as a tail call, so that their stack frame and register saves are paid only
// where a layer is on.
inline void draw_line(Machine& m, int line) {
  Display& d = m.display;
  uint8_t* dst = d.picture[line];
  const uint8_t* P = m.ws.ioPorts;
  // With the LCD off the line is blank whatever the layers hold; its pixels
  // are shown through a table of the blank colour.
  if (!(P[port::LCD_CTRL] & LCD_CTRL_DISPLAY_ON)) {
    ws_gpu_markLineBlank(d, line);
    std::memset(dst, 0, PICTURE_WIDTH);
    return;
  }
  const uint8_t background =
      m.ws.videoMode == 0 ? ws_gpu_monoBackgroundIndex(P[port::BACK_COLOR]) : P[port::BACK_COLOR];
  const uint8_t ctrl = P[port::DISPLAY_CTRL];
  if (ctrl & EVERY_LAYER)
    draw_layers(m, dst, line, ctrl, background);
  else
    std::memset(dst, background, PICTURE_WIDTH);
}

// A line drawn with the drawing clock running, for the run report.
[[gnu::noinline]] void draw_line_timed(Machine& m, int line) {
  Display& d = m.display;
  const uint64_t start = d.gpuClock();
  draw_line(m, line);
  d.gputime += static_cast<int>(d.gpuClock() - start);
}

inline void draw_line_if_shown(Machine& m, int line, int render) {
  if (!render || line < 0 || line >= PICTURE_HEIGHT) return;
  if (m.display.gpuClock) return draw_line_timed(m, line);
  draw_line(m, line);
}

// The first line starts the frame's colours and line 144 completes them.
[[gnu::noinline]] void frame_colours_at_line(Machine& m, int line, int render) {
  if (line == 0) ws_gpu_beginFrameColours(m.display, render != 0);
  if (line == PICTURE_HEIGHT) ws_gpu_finishFrameColours(m);
  draw_line_if_shown(m, line, render);
}

}  // namespace

void drawLine(Machine& m, int render) {
  const int line = m.scanline;
  // Apart, so that the other lines make no call that needs registers saved.
  if (line == 0 || line == PICTURE_HEIGHT) return frame_colours_at_line(m, line, render);
  draw_line_if_shown(m, line, render);
}
