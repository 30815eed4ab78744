// A plain wave channel at the frequency its two pitch ports hold.
#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {
constexpr int PITCH_PORTS_PER_CHANNEL = 2;
constexpr int PITCH_HIGH_SHIFT = 8;
}  // namespace

int32_t sound_port_frequency(const Machine& m, int c) {
  const uint8_t* const P = m.ws.ioPorts;
  const int offset = PITCH_PORTS_PER_CHANNEL * c;
  return P[port::SND_CH1_PITCH_L + offset] |
         (P[port::SND_CH1_PITCH_H + offset] & SND_PITCH_H_MASK) << PITCH_HIGH_SHIFT;
}

void mixer_psg(Machine& m, int c, int end) {
  render_wave(m, c, m.sound.halSnd.chanPos[c], end, sound_port_frequency(m, c));
}
