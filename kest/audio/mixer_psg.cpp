// A plain wave channel at the frequency its two pitch ports hold.
#include "kest/audio/sound.h"
#include "kest/audio/wave.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

int32_t sound_port_frequency(int c) {
  const uint8_t* const P = pWS->ioPorts;
  return P[port::SND_CH1_PITCH_L + 2 * c] | (P[port::SND_CH1_PITCH_H + 2 * c] & 7) << 8;
}

void mixer_psg(int c, int end) { render_wave(c, end, sound_port_frequency(c)); }
