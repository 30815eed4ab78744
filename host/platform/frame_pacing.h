// The frame-pacing loop: one pass emulates the frames the millisecond clock
// says are due, shows the last of them and reads the buttons.
#pragma once
#include <cstdint>
#include <numeric>

#include "core/console/console.h"

inline constexpr uint64_t MS_PER_SECOND = 1000;

// Ticks per millisecond as a reduced fraction (4 / 53), so that the
// products stay far from overflowing.
inline constexpr uint64_t TICKS_PER_MS_NUM =
    kest::CLOCK_HZ / std::gcd(kest::CLOCK_HZ, kest::CYCLES_PER_FRAME * MS_PER_SECOND);
inline constexpr uint64_t TICKS_PER_MS_DEN =
    kest::CYCLES_PER_FRAME * MS_PER_SECOND / std::gcd(kest::CLOCK_HZ, kest::CYCLES_PER_FRAME * MS_PER_SECOND);

// The frame tick a millisecond clock has reached (tick 0 at 0 ms).
inline constexpr uint64_t tick_at_ms(uint64_t ms) { return ms * TICKS_PER_MS_NUM / TICKS_PER_MS_DEN; }
// The first whole millisecond of a tick, so that tick_at_ms gives it back.
inline constexpr uint64_t first_ms_of_tick(uint64_t tick) {
  return (tick * TICKS_PER_MS_DEN + TICKS_PER_MS_NUM - 1) / TICKS_PER_MS_NUM;
}
static_assert(TICKS_PER_MS_NUM == 4 && TICKS_PER_MS_DEN == 53);

inline constexpr uint32_t MAX_CATCH_UP_FRAMES = 10;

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
extern uint64_t (*pacing_clock)();
