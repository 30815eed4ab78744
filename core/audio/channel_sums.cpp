// The sound test ports 0x96-0x9B: what the four channels put out at this
// moment, summed per side as the console's mixer does (sample 0-15 times
// volume per wave channel, the voice byte at its voice volume), and the two
// sides together.
#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr uint8_t LOW_NIBBLE = 0x0F;
constexpr int HIGH_NIBBLE_SHIFT = 4;
constexpr int BYTE_SHIFT = 8;
constexpr int LEFT = 0, RIGHT = 1;
constexpr int VOICE_CHANNEL = 1;
constexpr int NOISE_CHANNEL = 3;
constexpr uint8_t ON_BITS[SOUND_CHANNELS] = {SND_CH1_ON, SND_CH2_ON, SND_CH3_ON, SND_CH4_ON};

// Channel c's sample now: its wave's step at the channel's position, or
// the noise register's last bit.
int32_t channel_sample(Machine& m, int c) {
  const uint8_t* const P = m.ws.ioPorts;
  if (c == NOISE_CHANNEL && (P[port::SND_CTRL] & SND_CH4_NOISE)) {
    return m.sound.state.noise_lfsr & 1 ? NOISE_SAMPLE_HIGH : 0;
  }
  const uint32_t index = static_cast<uint32_t>(m.sound.state.wave_index[c]) & (WAVE_STEPS - 1);
  const uint8_t b = m.ws.ram[P[port::SND_WAVE_BASE] * WAVE_BASE_UNIT + c * WAVE_BYTES + index / 2];
  return index & 1 ? b >> HIGH_NIBBLE_SHIFT : b & LOW_NIBBLE;
}

void channel_sums(Machine& m, int32_t sums[2]) {
  const uint8_t* const P = m.ws.ioPorts;
  const uint8_t control = P[port::SND_CTRL];
  sums[LEFT] = sums[RIGHT] = 0;
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    if (c == VOICE_CHANNEL && (control & SND_CH2_VOICE)) {
      const uint8_t levels = P[port::SND_VOICE_CTRL];
      sums[LEFT] += voice_level(P[port::SND_CH2_VOL], (levels >> SND_VOICE_LEFT_SHIFT) & SND_VOICE_SIDE_MASK);
      sums[RIGHT] += voice_level(P[port::SND_CH2_VOL], levels & SND_VOICE_SIDE_MASK);
      continue;
    }
    if (!(control & ON_BITS[c])) continue;
    const int32_t s = channel_sample(m, c);
    const uint8_t volume = P[port::SND_CH1_VOL + c];
    sums[LEFT] += s * volume_left(volume);
    sums[RIGHT] += s * volume_right(volume);
  }
}

}  // namespace

uint8_t sound_sum_port(Machine& m, uint8_t p) {
  sound_catch_up(m, 0, SOUND_CHANNELS, sound_now(m));
  int32_t sums[2];
  channel_sums(m, sums);
  int32_t value = 0;
  switch (p) {
    case port::SND_SUM_RIGHT_L:
    case port::SND_SUM_RIGHT_H:
      value = sums[RIGHT];
      break;
    case port::SND_SUM_LEFT_L:
    case port::SND_SUM_LEFT_H:
      value = sums[LEFT];
      break;
    case port::SND_SUM_MONO_L:
    case port::SND_SUM_MONO_H:
      value = sums[LEFT] + sums[RIGHT];
      break;
    default:
      return 0;
  }
  return static_cast<uint8_t>((p - port::SND_SUM_RIGHT_L) % 2 ? value >> BYTE_SHIFT : value);
}
