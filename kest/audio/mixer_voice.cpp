// Channel 2 in voice mode: the volume port holds an unsigned 8-bit sample
// (the sound DMA may feed it), played on each side at the voice volume of
// port 0x94 instead of the volume nibbles: 3 full, 2 half, 0 off (1, which
// no source documents, is taken as a quarter).
#include "kest/audio/sound.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

namespace {

constexpr int32_t voice_side(int32_t sample, uint8_t level) {
  return level == 0 ? 0 : sample >> (SND_VOICE_SIDE_MASK - level);
}

}  // namespace

void mixer_voice(int c, int end) {
  const uint8_t* const P = pWS->ioPorts;
  const int32_t sample = P[port::SND_CH2_VOL];
  const uint8_t levels = P[port::SND_VOICE_CTRL];
  const int32_t left =
      voice_side(sample, (levels >> SND_VOICE_LEFT_SHIFT) & SND_VOICE_SIDE_MASK) * CHANNEL_OUTPUT_SCALE;
  const int32_t right = voice_side(sample, levels & SND_VOICE_SIDE_MASK) * CHANNEL_OUTPUT_SCALE;
  for (int i = halSnd.chanPos[c]; i < end; ++i) {
    halSnd.mixLeft[i] += left;
    halSnd.mixRight[i] += right;
  }
}
