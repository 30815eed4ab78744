// Decoded-tile cache: every tile slot is decoded once per change of its bytes
// (or of the display mode) into one byte per pixel, in both horizontal
// orientations, so that the renderer never touches planar tile data.
#include <bit>
#include <cstring>

#include "core/gpu/gpu.h"
#include "core/ws/state.h"

namespace {

// Tile memory: 16-byte 2 bpp tiles from 0x2000, 32-byte 4 bpp tiles from 0x4000.
constexpr uint32_t TILES_2BPP_BASE = 0x2000;
constexpr uint32_t TILES_4BPP_BASE = 0x4000;
constexpr uint32_t TILES_4BPP_BANK1 = 0x8000;
constexpr uint32_t TILES_END = 0xC000;
constexpr int BANK_SLOTS = 512;

constexpr uint8_t MODE_COLOUR_4BPP_PLANAR = 6;
constexpr uint8_t MODE_COLOUR_4BPP_PACKED = 7;

inline uint16_t load_le16(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
}

inline uint32_t load_le32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

// One row of a planar tile: plane p sits in byte p of the loaded word, so the
// bit of pixel i in every plane is gathered at once by shifting by 7 - i and
// masking one bit per byte; the plane bits are then folded down next to each
// other.
inline void decode_row_2bpp(const uint8_t* src, uint8_t* out, uint8_t* mirrored) {
  const uint32_t w = load_le16(src);
  for (int i = 0; i < 8; ++i) {
    const uint32_t t = (w >> (7 - i)) & 0x0101u;
    const uint8_t v = static_cast<uint8_t>((t | (t >> 7)) & 0x3u);
    out[i] = v;
    mirrored[7 - i] = v;
  }
}

inline void decode_row_4bpp_planar(const uint8_t* src, uint8_t* out, uint8_t* mirrored) {
  const uint32_t w = load_le32(src);
  for (int i = 0; i < 8; ++i) {
    const uint32_t t = (w >> (7 - i)) & 0x01010101u;
    const uint8_t v = static_cast<uint8_t>((t | (t >> 7) | (t >> 14) | (t >> 21)) & 0xFu);
    out[i] = v;
    mirrored[7 - i] = v;
  }
}

// Packed rows hold two pixels per byte, the left one in the high nibble.
inline void decode_row_4bpp_packed(const uint8_t* src, uint8_t* out, uint8_t* mirrored) {
  const uint32_t w = load_le32(src);
  for (int k = 0; k < 4; ++k) {
    const uint32_t b = (w >> (8 * k)) & 0xFFu;
    const uint8_t left = static_cast<uint8_t>(b >> 4);
    const uint8_t right = static_cast<uint8_t>(b & 0xFu);
    out[2 * k] = left;
    out[2 * k + 1] = right;
    mirrored[7 - 2 * k] = left;
    mirrored[6 - 2 * k] = right;
  }
}

}  // namespace

void ws_tileCache_decodeSlot(Machine& m, int slot) {
  Display& d = m.display;
  slot &= WS_TILE_SLOTS - 1;
  d.tileDirty[slot] = 0;
  const uint8_t* ram = m.ws.ram;
  uint8_t(*rows)[8] = d.tileCache[slot];
  uint8_t(*mirrored)[8] = d.tileCacheFlipped[slot];
  switch (m.ws.videoMode) {
    case MODE_COLOUR_4BPP_PLANAR: {
      const uint8_t* src = ram + TILES_4BPP_BASE + 32u * slot;
      for (int r = 0; r < 8; ++r) decode_row_4bpp_planar(src + 4 * r, rows[r], mirrored[r]);
      break;
    }
    case MODE_COLOUR_4BPP_PACKED: {
      const uint8_t* src = ram + TILES_4BPP_BASE + 32u * slot;
      for (int r = 0; r < 8; ++r) decode_row_4bpp_packed(src + 4 * r, rows[r], mirrored[r]);
      break;
    }
    default: {
      const uint8_t* src = ram + TILES_2BPP_BASE + 16u * slot;
      for (int r = 0; r < 8; ++r) decode_row_2bpp(src + 2 * r, rows[r], mirrored[r]);
      break;
    }
  }
}

namespace {
inline void mark_slot(Display& d, int slot) {
  d.tileDirty[slot] = 1;
  d.tileChanges.markedAt[slot] = ++d.tileChanges.count;
}
}  // namespace

void ws_tileCache_markAddress(Display& d, uint16_t offset) {
  if (offset < TILES_2BPP_BASE || offset >= TILES_END) return;
  if (offset < TILES_4BPP_BASE) {
    mark_slot(d, (offset - TILES_2BPP_BASE) >> 4);
  } else if (offset < TILES_4BPP_BANK1) {
    mark_slot(d, (offset - TILES_4BPP_BASE) >> 5);
    // In the colour 2 bpp mode the upper bank's 16-byte tiles follow the lower
    // bank's at 0x4000-0x5FFF; without this a game drawing from that bank in
    // mode 4 would keep seeing the tile as first decoded. In the 4 bpp modes
    // it costs at most one needless decode of a slot from 0x8000-0xBFFF.
    if (offset < TILES_4BPP_BASE + 16u * BANK_SLOTS)
      mark_slot(d, BANK_SLOTS + ((offset - TILES_4BPP_BASE) >> 4));
  } else {
    mark_slot(d, BANK_SLOTS + ((offset - TILES_4BPP_BANK1) >> 5));
  }
}

void ws_tileCache_markAll(Display& d) {
  std::memset(d.tileDirty, 0xFF, sizeof d.tileDirty);
  d.tileChanges.allMarkedAt = ++d.tileChanges.count;
  ws_gpu_spriteTableChanged(d);
}

void ws_gpu_spriteTableChanged(Display& d) { d.caches.spriteLines.valid = false; }

void ws_gpu_invalidateCaches(Display& d) {
  ws_tileCache_markAll(d);
  d.monoPaletteDirty = 0xFFFFFFFFu;
}
