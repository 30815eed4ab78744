// A plain wave channel at the frequency its two pitch ports hold.
#include "kest/audio/sound.h"
#include "kest/audio/wave.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

namespace {
constexpr int PITCH_PORTS_PER_CHANNEL = 2;
constexpr uint8_t PITCH_HIGH_MASK = 0x07;  // bits 8-10 of the 11-bit value
constexpr int PITCH_HIGH_SHIFT = 8;
}  // namespace

int32_t sound_port_frequency(int c) {
  const uint8_t* const P = pWS->ioPorts;
  const int offset = PITCH_PORTS_PER_CHANNEL * c;
  return P[port::SND_CH1_PITCH_L + offset] |
         (P[port::SND_CH1_PITCH_H + offset] & PITCH_HIGH_MASK) << PITCH_HIGH_SHIFT;
}

void mixer_psg(int c, int end) { render_wave(c, end, sound_port_frequency(c)); }
