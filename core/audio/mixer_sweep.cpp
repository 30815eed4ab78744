// Channel 3's hardware sweep: every (t + 1) x 8192 cycles (t = port 0x8D;
// 32 lines per unit) the signed amount of port 0x8C is added to the
// channel's frequency and stored back into 0x84/0x85, where the program
// reads it. It steps for as long as the channel is on in sweep mode; the
// step timer itself always runs, and a write of 0x8D restarts it.
#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr int32_t SWEEP_PRESCALER = 8192;
constexpr uint8_t SWEEP_ACTIVE = SND_CH3_ON | SND_CH3_SWEEP;

int32_t sweep_period(Machine& m) {
  const uint8_t* const P = m.ws.ioPorts;
  const int32_t units = (P[port::SND_SWEEP_TIME] & SND_SWEEP_TIME_MASK) + 1;
  // The sound test port's fast sweep drops the prescaler.
  return P[port::SND_TEST] & SND_TEST_FAST_SWEEP ? units : units * SWEEP_PRESCALER;
}

void store_frequency(Machine& m, int32_t f) {
  uint8_t* const P = m.ws.ioPorts;
  P[port::SND_CH3_PITCH_L] = static_cast<uint8_t>(f);
  P[port::SND_CH3_PITCH_H] = static_cast<uint8_t>(f >> 8);
}

}  // namespace

void sweep_restart(Machine& m) { m.sound.state.sweep_countdown = sweep_period(m); }

void sweep_advance_to(Machine& m, int32_t cycle) {
  const int32_t elapsed = cycle - m.sound.state.sweep_clock;
  if (elapsed <= 0) return;
  m.sound.state.sweep_clock = cycle;
  if (elapsed < m.sound.state.sweep_countdown) {
    m.sound.state.sweep_countdown -= elapsed;
    return;
  }
  const int32_t period = sweep_period(m);
  const int32_t past = elapsed - m.sound.state.sweep_countdown;
  const int32_t steps = 1 + past / period;
  m.sound.state.sweep_countdown = period - past % period;
  const uint8_t* const P = m.ws.ioPorts;
  if ((P[port::SND_CTRL] & SWEEP_ACTIVE) != SWEEP_ACTIVE) return;
  // Past either end the frequency stays at the end (the console's behaviour
  // there is not known).
  int32_t f = sound_port_frequency(m, 2) + steps * static_cast<int8_t>(P[port::SND_SWEEP_VALUE]);
  if (f < 0) f = 0;
  if (f > FREQUENCY_MAX) f = FREQUENCY_MAX;
  store_frequency(m, f);
}

void mixer_sweep(Machine& m, int c, int end) {
  // Rendered in stretches between steps, each at the frequency the ports
  // hold during it. The sweep is brought up to each stretch's first sample,
  // which lies before the cycle the catch-up is for; the caller brings it
  // the rest of the way.
  int pos = m.sound.halSnd.chanPos[c];
  while (pos < end) {
    sweep_advance_to(m, sound_cycle_of(m, pos));
    // The first sample at or after the next step.
    int stop = sound_sample_at(m, m.sound.state.sweep_clock + m.sound.state.sweep_countdown);
    if (stop <= pos) stop = pos + 1;
    if (stop > end) stop = end;
    render_wave(m, c, pos, stop, sound_port_frequency(m, c));
    pos = stop;
  }
}
