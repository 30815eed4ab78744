// The frame-pacing loop: one pass emulates the frames that are due.
#pragma once
#include <cstdint>
#include <numeric>

#include "core/ws/scanline.h"

// A frame is 159 lines of 256 cycles of the 3.072 MHz clock, 40704 cycles:
// 3072000 / 40704 = 75.47 frames a second (exactly 4000 every 53 seconds).
inline constexpr uint64_t WS_CLOCK_HZ = 3072000;
inline constexpr uint64_t WS_CYCLES_PER_FRAME = uint64_t(WS_LINES_PER_FRAME) * WS_CYCLES_PER_LINE;
inline constexpr double WS_FRAME_RATE = double(WS_CLOCK_HZ) / double(WS_CYCLES_PER_FRAME);
inline constexpr uint64_t WS_MS_PER_SECOND = 1000;

// Ticks per millisecond as a reduced fraction (4 / 53), so that the
// products stay far from overflowing.
inline constexpr uint64_t WS_TICKS_PER_MS_NUM = WS_CLOCK_HZ / std::gcd(WS_CLOCK_HZ, WS_CYCLES_PER_FRAME * WS_MS_PER_SECOND);
inline constexpr uint64_t WS_TICKS_PER_MS_DEN =
    WS_CYCLES_PER_FRAME * WS_MS_PER_SECOND / std::gcd(WS_CLOCK_HZ, WS_CYCLES_PER_FRAME * WS_MS_PER_SECOND);

// The frame tick a millisecond clock has reached (tick 0 at 0 ms).
inline constexpr uint64_t ws_tickAtMs(uint64_t ms) { return ms * WS_TICKS_PER_MS_NUM / WS_TICKS_PER_MS_DEN; }
// The first whole millisecond of a tick, so that ws_tickAtMs gives it back.
inline constexpr uint64_t ws_firstMsOfTick(uint64_t tick) {
  return (tick * WS_TICKS_PER_MS_DEN + WS_TICKS_PER_MS_NUM - 1) / WS_TICKS_PER_MS_NUM;
}
static_assert(WS_TICKS_PER_MS_NUM == 4 && WS_TICKS_PER_MS_DEN == 53);

inline constexpr uint32_t WS_MAX_CATCH_UP_FRAMES = 10;

// The clock is 64-bit throughout: a 32-bit count of milliseconds times the
// clock rate would wrap within minutes.
extern uint64_t tiempoActual;
extern uint64_t tiempoAnterior;
extern uint64_t ticks;
extern int frames_rendered;
extern int frames_displayed;

// 0 to go on, 0x80000000 when the player asks to quit.
uint32_t SWAN_Loop();

// Where the loop reads the millisecond clock: the platform timer, or a fake
// one in tests.
extern uint64_t (*ws_timerSource)();
