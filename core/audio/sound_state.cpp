// A loaded state passes its checksum whatever it holds: the sound fields are
// held to values the console can reach, so that no countdown stalls, no
// clock runs a frame away and no level leaves its range.
#include "core/audio/sound.h"
#include "core/audio/wave.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t NOISE_REGISTER_MASK = 0x7FFF;
constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
constexpr int32_t LONGEST_SWEEP_PERIOD = 32 * 8192;
constexpr int32_t LONGEST_NOISE_PERIOD = 2048;
constexpr int32_t LONGEST_DMA_PERIOD = 768;
constexpr int32_t SAMPLE_LIMIT = 32768;
constexpr int32_t DC_LEVEL_LIMIT = 32768 * 256;
constexpr int32_t WAVE_PHASE_LIMIT = WAVE_PHASE_ONE;

int32_t held(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

}  // namespace

void ws_sound_stateLoaded(Machine& m) {
  m.sound.state.noise_lfsr &= NOISE_REGISTER_MASK;
  m.sound.state.noise_clock = held(m.sound.state.noise_clock, 0, SOUND_FRAME_CYCLES);
  m.sound.state.noise_countdown = held(m.sound.state.noise_countdown, 0, LONGEST_NOISE_PERIOD);
  m.sound.state.sweep_clock = held(m.sound.state.sweep_clock, 0, SOUND_FRAME_CYCLES);
  m.sound.state.sweep_countdown = held(m.sound.state.sweep_countdown, 0, LONGEST_SWEEP_PERIOD);
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    m.sound.state.wave_index[c] &= 31;
    m.sound.state.wave_phase[c] %= WAVE_PHASE_LIMIT;
  }
  for (int side = 0; side < 2; ++side) {
    m.sound.state.hyper_out[side] = held(m.sound.state.hyper_out[side], -SAMPLE_LIMIT, SAMPLE_LIMIT - 1);
    m.sound.state.dc_level[side] = held(m.sound.state.dc_level[side], -DC_LEVEL_LIMIT, DC_LEVEL_LIMIT);
  }
  m.sound.state.hyper_next_side &= 1;
  m.sound.state.sdma_next = held(m.sound.state.sdma_next, 0, SOUND_FRAME_CYCLES + LONGEST_DMA_PERIOD);
  m.sound.state.sdma_start_source &= ADDRESS_MASK;
  m.sound.state.sdma_start_length &= ADDRESS_MASK;
  m.sound.state.sound_first_sample = held(m.sound.state.sound_first_sample, 0, SAMPLE_TIME_PER_SAMPLE - 1);
}
