// One emulated frame: 159 lines of 256 processor cycles, with the timers,
// the interrupt causes, the sound DMA and the sprite latch between lines.
#include "core/ws/scanline.h"

#include <cstring>

#include "core/audio/sound.h"
#include "core/gpu/gpu.h"
#include "core/nec/nec.h"
#include "core/nec/registers.h"
#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/port_bits.h"
#include "core/ws/ports.h"
#include "core/ws/rtc.h"
#include "core/ws/serial.h"
#include "core/ws/state.h"
#include "core/ws/timers.h"

namespace {

constexpr int VBLANK_LINE = 144;
constexpr int SPRITE_LATCH_LINE = 143;
constexpr uint32_t SPRITE_TABLE_ALIGN = 0x200;
constexpr uint32_t SPRITE_ENTRY_SIZE = 4;

void latchSprites(Machine& m) {
  const uint8_t* P = m.ws.ioPorts;
  const int count = P[port::SPR_COUNT] < WS_SPRITE_MAX ? P[port::SPR_COUNT] : WS_SPRITE_MAX;
  const uint32_t start =
      // The table base reaches 32 KiB of RAM in colour mode, 16 KiB in monochrome.
      (P[port::SPR_BASE] & portBitsNow(port::SPR_BASE, m.ws.videoMode != 0)) * SPRITE_TABLE_ALIGN +
      P[port::SPR_FIRST] * SPRITE_ENTRY_SIZE;
  const uint8_t* const entries = &m.ws.ram[start];
  const size_t bytes = count * SPRITE_ENTRY_SIZE;
  // Most frames latch the table they latched before: the renderer then keeps
  // the lines it made from it.
  if (m.ws.spriteCount == count && std::memcmp(m.ws.spriteTable, entries, bytes) == 0) return;
  m.ws.spriteCount = static_cast<uint8_t>(count);
  std::memcpy(m.ws.spriteTable, entries, bytes);
  ws_gpu_spriteTableChanged(m.display);
}

// The units asked at every line's start mostly have nothing to do there
// (no timer counting, no byte being sent, no clock chip, no level cause
// enabled, no cause latched): these tests keep such a line to a few loads
// rather than a call into each unit.
inline bool line_timer_counting(const uint8_t* P) {
  return (P[port::HTMR_COUNTER_L] | P[port::HTMR_COUNTER_H]) != 0;
}
// A level cause that is not enabled is never latched, whatever its condition.
inline bool level_causes_enabled(const uint8_t* P) {
  return (P[port::INT_ENABLE] & INT_LEVEL_CAUSES) != 0;
}

}  // namespace

void ws_runFrame(Machine& m, bool render) {
  uint8_t* const P = m.ws.ioPorts;
  for (int line = 0; line < WS_LINES_PER_FRAME; ++line) {
    m.scanline = line;
    P[port::LINE_CUR] = static_cast<uint8_t>(line);
    // The causes of the line's start: the line timer's tick, then at line
    // 144 the vertical blank, the vertical-blank timer's tick and the key
    // sample, then the line match.
    if (line_timer_counting(P)) ws_timers_lineTick(m);
    if (line == VBLANK_LINE) {
      ws_irq_raise(m, INT_VBLANK);
      ws_timers_frameTick(m);
      ws_keypadFrameSample(m);
    }
    if (P[port::LINE_CMP] == line) ws_irq_raise(m, INT_LINE_MATCH);
    if (m.ws.serialSendLines) ws_serial_line(m);
    if (m.rtcFitted) ws_rtc_line(m);
    if (level_causes_enabled(P)) ws_irq_updateLevels(m);

    if (P[port::SDMA_CTRL] & SDMA_ENABLE) ws_soundDmaLine(m, line);

    if (P[port::INT_STATUS]) ws_int_check(m);  // only a latched cause is offered
    drawLine(m, render);
    m.lineRunning = true;
    nec_execute(m, WS_CYCLES_PER_LINE);
    m.lineRunning = false;

    if (line == SPRITE_LATCH_LINE) latchSprites(m);
  }
  m.scanline = WS_LINES_PER_FRAME;
  RefreshSound(m);
}

int ws_frameCycle(const Machine& m) {
  int inLine = 0;
  if (m.lineRunning) {
    inLine = WS_CYCLES_PER_LINE - nec_cycles_left(m);
    if (inLine < 0) inLine = 0;
    if (inLine >= WS_CYCLES_PER_LINE) inLine = WS_CYCLES_PER_LINE - 1;
  }
  return m.scanline * WS_CYCLES_PER_LINE + inLine;
}
