// The wave renderer behind the plain channels and the sweep.
#include "core/audio/wave.h"

#include <cstring>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr uint8_t LOW_NIBBLE = 0x0F;
constexpr int HIGH_NIBBLE_SHIFT = 4;

// The highest wave base and channel still end inside internal RAM.
static_assert(0xFF * WAVE_BASE_UNIT + 4 * WAVE_BYTES <= WS_RAM_SIZE);

static_assert(WAVE_BYTES == WAVE_CHANNEL_BYTES);

// A channel's table is kept with the bytes it was last unpacked from: a
// channel is caught up on every write to its ports, and its wave rarely
// changes between two.
void unpack_wave(Machine& m, int c) {
  const uint8_t* const src = m.ws.ram + m.ws.ioPorts[port::SND_WAVE_BASE] * WAVE_BASE_UNIT + c * WAVE_BYTES;
  if (m.sound.waveUnpacked[c] && std::memcmp(m.sound.waveUnpackedFrom[c], src, WAVE_BYTES) == 0) return;
  std::memcpy(m.sound.waveUnpackedFrom[c], src, WAVE_BYTES);
  m.sound.waveUnpacked[c] = true;
  int32_t* const table = m.sound.waveTable[c];
  for (uint32_t i = 0; i < WAVE_BYTES; ++i) {
    const uint8_t b = src[i];
    // Kept at the output scale, so that a sample costs one multiply a side.
    table[2 * i] = (b & LOW_NIBBLE) * CHANNEL_OUTPUT_SCALE;
    table[2 * i + 1] = (b >> HIGH_NIBBLE_SHIFT) * CHANNEL_OUTPUT_SCALE;
  }
}

}  // namespace

void render_wave(Machine& m, int c, int start, int end, int32_t frequency) {
  unpack_wave(m, c);
  const uint32_t step = wave_step(frequency);
  const uint8_t volume = m.ws.ioPorts[port::SND_CH1_VOL + c];
  const int32_t left = volume_left(volume);
  const int32_t right = volume_right(volume);

  const int32_t* const table = m.sound.waveTable[c];
  uint32_t index = static_cast<uint32_t>(m.sound.state.wave_index[c]);
  uint32_t phase = m.sound.state.wave_phase[c];
  // A phase is always below one step here, except from a damaged state file;
  // such a phase is brought below first, the whole steps it holds taken.
  if (phase >= WAVE_PHASE_ONE) {
    index += phase / WAVE_PHASE_ONE;
    phase %= WAVE_PHASE_ONE;
  }
  // The step splits into whole steps and a fraction once per call: with the
  // phase below one step, phase + fraction is below two, so each sample
  // takes the whole steps and at most one more, the same as dividing
  // phase + step by one step.
  const uint32_t wholeSteps = phase_quotient(step);
  const uint32_t fraction = step - wholeSteps * WAVE_PHASE_ONE;
  int32_t* const mixLeft = m.sound.halSnd.mixLeft;
  int32_t* const mixRight = m.sound.halSnd.mixRight;
  for (int i = start; i < end; ++i) {
    const int32_t s = table[index & (WAVE_STEPS - 1)];
    mixLeft[i] += s * left;
    mixRight[i] += s * right;
    phase += fraction;
    index += wholeSteps;
    if (phase >= WAVE_PHASE_ONE) {
      phase -= WAVE_PHASE_ONE;
      ++index;
    }
  }
  index &= WAVE_STEPS - 1;
  m.sound.state.wave_index[c] = static_cast<int32_t>(index);
  m.sound.state.wave_phase[c] = phase;
}
