// What the wave channels and the sweep share: the 32-step wave unpacked from
// internal RAM and the phase accumulator that walks through it.
#pragma once
#include <cstdint>

struct Machine;

// A channel steps through its wave once every 2048 - f processor cycles,
// the console's own clock, as the noise and the sweep do. The phase counts
// steps in 1/441000 of a step per output sample: a sample lasts 3072000 /
// 44100 cycles, so 441000 x 3072000 / 44100 = 30720000 per 2048 - f.
inline constexpr uint32_t WAVE_PHASE_ONE = 441000;
inline constexpr uint32_t WAVE_CLOCK_SCALED = 30720000;
static_assert(uint64_t{WAVE_CLOCK_SCALED} * 44100 == uint64_t{WAVE_PHASE_ONE} * 3072000);
inline constexpr uint32_t WAVE_STEPS = 32;
inline constexpr uint32_t WAVE_BASE_UNIT = 64;  // port 0x8F counts in 64-byte units
inline constexpr uint32_t WAVE_BYTES = 16;      // 32 four-bit steps per channel
inline constexpr int32_t FREQUENCY_MAX = 0x7FF;

// Phase steps per output sample for an 11-bit frequency value: 15000 at 0,
// 30720000 (69.66 whole steps) at 0x7FF.
inline constexpr uint32_t wave_step(int32_t frequency) {
  return WAVE_CLOCK_SCALED / static_cast<uint32_t>(2048 - (frequency & FREQUENCY_MAX));
}

// p / 441000 for every p the accumulator can hold (phase below 441000 plus
// a step of at most 30720000, so p < 2^25), as a multiply by the reciprocal
// and a shift: the handheld's processor has no divider. The rounding error of
// the reciprocal, 2^44 / 441000 rounded up, stays below 2^44 / 2^25, which
// keeps the quotient exact over that whole range.
inline constexpr uint32_t PHASE_DIVIDE_SHIFT = 44;
inline constexpr uint64_t PHASE_RECIPROCAL =
    ((uint64_t{1} << PHASE_DIVIDE_SHIFT) + WAVE_PHASE_ONE - 1) / WAVE_PHASE_ONE;
inline constexpr uint32_t PHASE_EXACT_LIMIT = 1u << 25;
static_assert(PHASE_RECIPROCAL * WAVE_PHASE_ONE - (uint64_t{1} << PHASE_DIVIDE_SHIFT) <
              (uint64_t{1} << PHASE_DIVIDE_SHIFT) / PHASE_EXACT_LIMIT);
static_assert(WAVE_PHASE_ONE - 1 + WAVE_CLOCK_SCALED < PHASE_EXACT_LIMIT);

inline constexpr uint32_t phase_quotient(uint32_t p) {
  return static_cast<uint32_t>((uint64_t{p} * PHASE_RECIPROCAL) >> PHASE_DIVIDE_SHIFT);
}

// Channel c's 11-bit frequency from its two pitch ports.
int32_t sound_port_frequency(const Machine& m, int c);

// Renders channel c from sample start to end at the given frequency value,
// first unpacking its wave from internal RAM (so wave RAM written during the
// frame is heard from this catch-up point on).
void render_wave(Machine& m, int c, int start, int end, int32_t frequency);
