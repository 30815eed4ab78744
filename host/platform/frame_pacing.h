// The frame-pacing loop: one pass emulates the frames the millisecond clock
// says are due, shows the last of them and reads the buttons.
#pragma once
#include <cstdint>
#include <numeric>

#include "core/ws/frame_loop.h"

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

// 0 to go on, KEY_QUIT when the player asks to quit.
uint32_t SWAN_Loop();

// Samples of every frame run since the program started, handed to the
// sample ring (kept or dropped there), for a device that plays them as they
// come.
uint64_t frame_pacing_samples_queued();

// After the machine went elsewhere in time (a state loaded, a rewind step):
// one frame due on the next pass, as at the start of a run, rather than a
// catch-up burst for the time the machine was elsewhere.
void frame_pacing_one_frame_due();

// Where the loop reads the millisecond clock: the platform timer, or a fake
// one in tests.
extern uint64_t (*ws_timerSource)();
