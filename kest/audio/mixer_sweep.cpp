// Channel 3 in sweep mode: one frequency step (time + 1) x 15 frames after
// the sweep registers were latched, after which sweep mode switches itself
// off and the channel plays its port frequency again.
#include "kest/audio/sound.h"
#include "kest/audio/wave.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

namespace {
constexpr int32_t SWEEP_TIME_MASK = 0x1F;
constexpr int32_t SWEEP_FRAMES_PER_UNIT = 15;

// The fields may also come from a saved state, so every use below stays
// within range whatever they hold; for values the latch wrote it changes
// nothing.
int32_t sweep_period(int32_t time) {
  return (time & SWEEP_TIME_MASK) * SWEEP_FRAMES_PER_UNIT + SWEEP_FRAMES_PER_UNIT;
}
}  // namespace

void mixer_sweep(int c, int end) {
  WsState* const ws = pWS;
  uint8_t* const P = ws->ioPorts;
  if (ws->sweep_reload) {
    // The latch takes the values the ports hold now; a write of 0x8C/0x8D
    // reaches here during its own catch-up, before the new byte is stored.
    ws->sweep_time = P[port::SND_SWEEP_TIME] & SWEEP_TIME_MASK;
    ws->sweep_countdown = sweep_period(ws->sweep_time);
    ws->sweep_step = static_cast<int8_t>(P[port::SND_SWEEP_VALUE]);
    ws->sweep_freq = sound_port_frequency(c);
    ws->sweep_reload = 0;
  } else if (end == SAMPLES_PER_FRAME) {
    // Counted on every render that reaches the frame's end: a catch-up during
    // line 158 counts as well as the frame-end call.
    if (ws->sweep_countdown <= 1) {
      int64_t f = int64_t{ws->sweep_freq} + ws->sweep_step;
      if (f < 0) f = 0;
      if (f > FREQUENCY_MAX) f = FREQUENCY_MAX;
      ws->sweep_freq = static_cast<int32_t>(f);
      ws->sweep_countdown = sweep_period(ws->sweep_time);
      P[port::SND_CTRL] &= static_cast<uint8_t>(~SND_CH3_SWEEP);
    } else {
      --ws->sweep_countdown;
    }
  }
  render_wave(c, end, ws->sweep_freq);
}
