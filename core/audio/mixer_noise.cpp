// Channel 4 in noise mode: a 15-bit shift register stepped once per channel
// period (2048 - f cycles) while the channel is on in noise mode with the
// noise enable set. Each step shifts in the inverted XOR of bit 7 and the
// tap the mode selects, so the cleared register is a valid state and the
// sequence after a reset starts 0, 1, 3, 7. The bit shifted in last is heard
// as sample 15 or 0. A reset also starts a new period (our choice: no
// source tells whether it does).
#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t NOISE_REGISTER_MASK = 0x7FFF;
constexpr int NOISE_FIXED_TAP = 7;
// The second tap per mode; the sequences repeat after 32767, 1953, 254,
// 217, 73, 63, 42 and 28 steps.
constexpr int NOISE_TAPS[8] = {14, 10, 13, 4, 8, 6, 9, 11};
constexpr uint8_t NOISE_PLAYING = SND_CH4_ON | SND_CH4_NOISE;
constexpr int32_t PERIOD_BASE = 2048;
constexpr uint8_t PITCH_HIGH_SHIFT = 8;

int32_t noise_period(Machine& m) {
  const uint8_t* const P = m.ws.ioPorts;
  return PERIOD_BASE - (P[port::SND_CH4_PITCH_L] |
                        (P[port::SND_CH4_PITCH_H] & SND_PITCH_H_MASK) << PITCH_HIGH_SHIFT);
}

bool noise_clocked(Machine& m) {
  const uint8_t* const P = m.ws.ioPorts;
  return (P[port::SND_CTRL] & NOISE_PLAYING) == NOISE_PLAYING &&
         (P[port::SND_NOISE] & SND_NOISE_ENABLE);
}

}  // namespace

uint32_t noise_next(uint32_t lfsr, int mode) {
  const uint32_t feedback =
      1 ^ (((lfsr >> NOISE_FIXED_TAP) ^ (lfsr >> NOISE_TAPS[mode & SND_NOISE_MODE_MASK])) & 1);
  return ((lfsr << 1) | feedback) & NOISE_REGISTER_MASK;
}

void noise_restart(Machine& m) {
  m.sound.state.noise_lfsr = 0;
  m.sound.state.noise_countdown = noise_period(m);
}

void noise_advance_to(Machine& m, int32_t cycle) {
  const int32_t elapsed = cycle - m.sound.state.noise_clock;
  if (elapsed <= 0) return;
  m.sound.state.noise_clock = cycle;
  if (!noise_clocked(m)) return;
  int32_t countdown = m.sound.state.noise_countdown - elapsed;
  if (countdown > 0) {
    m.sound.state.noise_countdown = countdown;
    return;
  }
  const int32_t period = noise_period(m);
  const int mode = m.ws.ioPorts[port::SND_NOISE] & SND_NOISE_MODE_MASK;
  uint32_t lfsr = m.sound.state.noise_lfsr;
  do {
    lfsr = noise_next(lfsr, mode);
    countdown += period;
  } while (countdown <= 0);
  m.sound.state.noise_lfsr = lfsr;
  m.sound.state.noise_countdown = countdown;
}

void mixer_noise(Machine& m, int c, int end) {
  const int start = m.sound.halSnd.chanPos[c];
  if (start >= end) return;
  // The register as it stands at the first sample's cycle, then stepped
  // through the samples here (as noise_advance_to would, without leaving
  // the loop).
  noise_advance_to(m, sound_cycle_of(m, start));
  const uint8_t volume = m.ws.ioPorts[port::SND_CH1_VOL + c];
  const int32_t left = volume_left(volume) * NOISE_SAMPLE_HIGH * CHANNEL_OUTPUT_SCALE;
  const int32_t right = volume_right(volume) * NOISE_SAMPLE_HIGH * CHANNEL_OUTPUT_SCALE;
  const bool clocked = noise_clocked(m);
  const int32_t period = noise_period(m);
  const int mode = m.ws.ioPorts[port::SND_NOISE] & SND_NOISE_MODE_MASK;
  uint32_t lfsr = m.sound.state.noise_lfsr;
  int32_t countdown = m.sound.state.noise_countdown;
  int32_t clock = m.sound.state.noise_clock;
  const int32_t first = m.sound.state.sound_first_sample;
  for (int i = start; i < end; ++i) {
    const int32_t cycle = cycle_of_sample(i, first);
    if (clocked && cycle > clock) {
      countdown -= cycle - clock;
      while (countdown <= 0) {
        lfsr = noise_next(lfsr, mode);
        countdown += period;
      }
    }
    if (cycle > clock) clock = cycle;
    const int32_t bit = static_cast<int32_t>(lfsr & 1);
    m.sound.halSnd.mixLeft[i] += left * bit;
    m.sound.halSnd.mixRight[i] += right * bit;
  }
  m.sound.state.noise_lfsr = lfsr;
  m.sound.state.noise_countdown = countdown;
  m.sound.state.noise_clock = clock;
}
