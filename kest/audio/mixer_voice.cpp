// Channel 2 in voice mode: the volume port holds an 8-bit sample, fed by the
// sound DMA one byte per line, and is played on both sides without the
// volume nibbles.
#include "kest/audio/sound.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

namespace {
constexpr int32_t VOICE_CENTRE = 127;
constexpr int32_t VOICE_SCALE = 128;
}  // namespace

void mixer_voice(int c, int end) {
  const int32_t sample = (pWS->ioPorts[port::SND_CH2_VOL] - VOICE_CENTRE) * VOICE_SCALE;
  for (int i = halSnd.chanPos[c]; i < end; ++i) {
    halSnd.mixLeft[i] += sample;
    halSnd.mixRight[i] += sample;
  }
}
