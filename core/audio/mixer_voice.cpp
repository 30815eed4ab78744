// Channel 2 in voice mode: the volume port holds an unsigned 8-bit sample
// (the sound DMA may feed it), played on each side at the voice volume of
// port 0x94 instead of the volume nibbles.
#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

void mixer_voice(Machine& m, int c, int end) {
  const uint8_t* const P = m.ws.ioPorts;
  const int32_t sample = P[port::SND_CH2_VOL];
  const uint8_t levels = P[port::SND_VOICE_CTRL];
  const int32_t left =
      voice_level(sample, (levels >> SND_VOICE_LEFT_SHIFT) & SND_VOICE_SIDE_MASK) * CHANNEL_OUTPUT_SCALE;
  const int32_t right = voice_level(sample, levels & SND_VOICE_SIDE_MASK) * CHANNEL_OUTPUT_SCALE;
  for (int i = m.sound.halSnd.chanPos[c]; i < end; ++i) {
    m.sound.halSnd.mixLeft[i] += left;
    m.sound.halSnd.mixRight[i] += right;
  }
}
