// Channel 4 in noise mode: a shift register clocked at 3000 + 512 x k steps a
// second (k = port 0x8E bits 0-2), its bit 19 fed back, played as +/-500
// times the volume nibbles.
#include "kest/audio/sound.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

namespace {
constexpr int32_t NOISE_BASE_RATE = 3000;
constexpr int32_t NOISE_STEP_THRESHOLD = 44099;
constexpr uint32_t NOISE_OUTPUT_BIT = 0x80000;  // bit 19
constexpr uint32_t NOISE_FEEDBACK = 4;
constexpr int32_t NOISE_AMPLITUDE = 500;
}  // namespace

void mixer_noise(int c, int end) {
  WsState* const ws = pWS;
  const uint8_t volume = ws->ioPorts[port::SND_CH1_VOL + c];
  const int32_t left = volume_left(volume);
  const int32_t right = volume_right(volume);
  // Wide enough that values from a saved state cannot overflow; the fields
  // this program writes stay far inside 32 bits.
  const int64_t addend = int64_t{ws->noise_rate} + NOISE_BASE_RATE;

  int64_t counter = ws->noise_counter;
  uint32_t lfsr = ws->noise_lfsr;
  int32_t level = ws->noise_level;
  for (int i = halSnd.chanPos[c]; i < end; ++i) {
    counter += addend;
    if (counter > NOISE_STEP_THRESHOLD) {
      // The register is 32 bits wide; bits above 19 shift out unused.
      if (lfsr & NOISE_OUTPUT_BIT) {
        lfsr = ((lfsr ^ NOISE_FEEDBACK) << 1) + 1;
        level = 1;
      } else {
        lfsr <<= 1;
        level = 0;
      }
      counter -= SOUND_SAMPLE_RATE;
    }
    const int32_t n = level ? NOISE_AMPLITUDE : -NOISE_AMPLITUDE;
    halSnd.mixLeft[i] += n * left;
    halSnd.mixRight[i] += n * right;
  }
  ws->noise_counter = static_cast<int32_t>(counter);
  ws->noise_lfsr = lfsr;
  ws->noise_level = level;
}
