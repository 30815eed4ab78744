// One emulated frame: 159 lines of 256 processor cycles, with the timers,
// the interrupt causes, the sound DMA and the sprite latch between lines.
#include "kest/ws/scanline.h"

#include <cstring>

#include "kest/audio/sound.h"
#include "kest/gpu/gpu.h"
#include "kest/nec/nec.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "kest/ws/state.h"

int ws_scanline = 0;

namespace {

constexpr int VBLANK_LINE = 144;
constexpr int SPRITE_LATCH_LINE = 143;
constexpr int LAST_LINE = WS_LINES_PER_FRAME - 1;
constexpr uint32_t SPRITE_TABLE_ALIGN = 0x200;
constexpr uint8_t SPRITE_BASE_MASK = 0x3F;
constexpr uint32_t SPRITE_ENTRY_SIZE = 4;
constexpr int VECTOR_SIZE = 4;  // offset and segment

inline uint16_t readWord(const uint8_t* P, uint8_t lowPort) {
  return static_cast<uint16_t>(P[lowPort] | P[lowPort + 1] << 8);
}

inline void writeWord(uint8_t* P, uint8_t lowPort, uint16_t value) {
  P[lowPort] = static_cast<uint8_t>(value);
  P[lowPort + 1] = static_cast<uint8_t>(value >> 8);
}

// Counts a timer down by one; true when this step brought it to 0 (the timer
// then fires and is reloaded if it repeats). A timer at 0 stays stopped.
inline bool countDown(uint8_t* P, uint8_t counterPort, uint8_t reloadPort, bool repeat) {
  const uint16_t counter = readWord(P, counterPort);
  if (counter == 0) return false;
  if (counter == 1) {
    writeWord(P, counterPort, repeat ? readWord(P, reloadPort) : 0);
    return true;
  }
  writeWord(P, counterPort, static_cast<uint16_t>(counter - 1));
  return false;
}

inline void raise(uint8_t* P, uint8_t cause) { P[port::INT_ACK] |= P[port::INT_ENABLE] & cause; }

// The pending enabled cause of highest priority, offered to the processor,
// which ignores it while its interrupt flag is clear.
inline void offerInterrupt(const uint8_t* P) {
  const uint8_t pending = P[port::INT_ACK] & P[port::INT_ENABLE];
  if (!(pending & INT_CAUSE_MASK)) return;
  int vector;
  if (pending & INT_VTIMER) {
    vector = INT_VECTOR_VTIMER;
  } else if (pending & INT_VBLANK) {
    vector = INT_VECTOR_VBLANK;
  } else if (pending & INT_HTIMER) {
    vector = INT_VECTOR_HTIMER;
  } else {
    vector = INT_VECTOR_LINE_MATCH;
  }
  nec_int((P[port::INT_BASE] + vector) * VECTOR_SIZE);
}

void latchSprites() {
  const uint8_t* P = pWS->ioPorts;
  const int count = P[port::SPR_COUNT] < WS_SPRITE_MAX ? P[port::SPR_COUNT] : WS_SPRITE_MAX;
  const uint32_t start =
      (P[port::SPR_BASE] & SPRITE_BASE_MASK) * SPRITE_TABLE_ALIGN + P[port::SPR_FIRST] * SPRITE_ENTRY_SIZE;
  pWS->spriteCount = static_cast<uint8_t>(count);
  std::memcpy(pWS->spriteTable, &pWS->ram[start], count * SPRITE_ENTRY_SIZE);
}

}  // namespace

void ws_executeLine(int render) {
  uint8_t* const P = pWS->ioPorts;
  for (int line = 0; line < WS_LINES_PER_FRAME; ++line) {
    ws_scanline = line;
    P[port::LINE_CUR] = static_cast<uint8_t>(line);
    const uint8_t timers = P[port::TMR_CTRL];

    if ((timers & TMR_HTMR_ENABLE) &&
        countDown(P, port::HTMR_FREQ_L, port::HTMR_RELOAD_L, timers & TMR_HTMR_REPEAT)) {
      raise(P, INT_HTIMER);
    }

    if (line == VBLANK_LINE) {
      raise(P, INT_VBLANK);
      // The frame counter: a little-endian u32 in 0xAA-0xAD.
      for (int i = port::FRAME_CTR_0; i <= port::FRAME_CTR_3; ++i) {
        if (++P[i] != 0) break;
      }
    } else if (line == LAST_LINE && (timers & TMR_VTMR_ENABLE)) {
      // A vertical-blank timer left at 0 fires on every frame.
      if (readWord(P, port::VTMR_FREQ_L) == 0 ||
          countDown(P, port::VTMR_FREQ_L, port::VTMR_RELOAD_L, timers & TMR_VTMR_REPEAT)) {
        raise(P, INT_VTIMER);
      }
    }

    if (P[port::LINE_CMP] == line) raise(P, INT_LINE_MATCH);
    P[port::INT_ACK] &= INT_CAUSE_MASK;

    if (P[port::SDMA_CTRL] & SDMA_ENABLE) ws_soundDmaStep();

    offerInterrupt(P);
    drawLine(render);
    nec_execute(WS_CYCLES_PER_LINE);

    if (line == SPRITE_LATCH_LINE) latchSprites();
  }
  ws_scanline = WS_LINES_PER_FRAME;
  RefreshSound();
}

void ws_int_check() { offerInterrupt(pWS->ioPorts); }
