// The frame-pacing loop: one pass emulates the frames that are due.
#pragma once
#include <cstdint>

inline constexpr uint32_t WS_FRAMES_PER_SECOND = 75;
inline constexpr uint32_t WS_MAX_CATCH_UP_FRAMES = 10;

// The clock is 64-bit throughout: at 75 frames a second a 32-bit product of
// milliseconds and 75 would wrap after 15.9 hours of play.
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
