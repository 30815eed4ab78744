// The timers count display events. The console computes every tick as if the
// timer ran and uses the enable bit only to decide whether the new value is
// written back, so:
//   - a counter at 0 does nothing, enabled or not (a one-shot timer that has
//     fired stays at 0);
//   - a counter at 1 signals its cause on every tick even while disabled,
//     since the decrement to 0 is computed but not kept;
//   - disabling a timer pauses it and enabling it again resumes from where
//     it stopped, without a reload;
//   - a repeating timer goes from 1 straight to its reload value and never
//     reads 0.
#include "core/ws/timers.h"

#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/state.h"

namespace {

inline uint16_t readWord(const uint8_t* P, uint8_t lowPort) {
  return static_cast<uint16_t>(P[lowPort] | P[lowPort + 1] << 8);
}

inline void writeWord(uint8_t* P, uint8_t lowPort, uint16_t value) {
  P[lowPort] = static_cast<uint8_t>(value);
  P[lowPort + 1] = static_cast<uint8_t>(value >> 8);
}

struct Timer {
  uint8_t reloadPort;
  uint8_t counterPort;
  uint8_t enableBit;
  uint8_t repeatBit;
  uint8_t cause;
};

constexpr Timer LINE_TIMER = {port::HTMR_RELOAD_L, port::HTMR_COUNTER_L, TMR_HTMR_ENABLE,
                              TMR_HTMR_REPEAT, INT_HTIMER};
constexpr Timer FRAME_TIMER = {port::VTMR_RELOAD_L, port::VTMR_COUNTER_L, TMR_VTMR_ENABLE,
                               TMR_VTMR_REPEAT, INT_VTIMER};

void tick(Machine& m, const Timer& timer) {
  uint8_t* const P = m.ws.ioPorts;
  const uint16_t counter = readWord(P, timer.counterPort);
  if (counter == 0) return;
  uint16_t next = static_cast<uint16_t>(counter - 1);
  if (next == 0) {
    ws_irq_raise(m, timer.cause);
    if (P[port::TMR_CTRL] & timer.repeatBit) next = readWord(P, timer.reloadPort);
  }
  if (P[port::TMR_CTRL] & timer.enableBit) writeWord(P, timer.counterPort, next);
}

}  // namespace

void ws_timers_writeReload(Machine& m, uint8_t reloadPort, uint8_t value) {
  uint8_t* const P = m.ws.ioPorts;
  P[reloadPort] = value;
  const bool lineTimer = reloadPort <= port::HTMR_RELOAD_H;
  const Timer& timer = lineTimer ? LINE_TIMER : FRAME_TIMER;
  writeWord(P, timer.counterPort, readWord(P, timer.reloadPort));
}

void ws_timers_lineTick(Machine& m) { tick(m, LINE_TIMER); }

void ws_timers_frameTick(Machine& m) { tick(m, FRAME_TIMER); }
