// A loaded state passes its checksum whatever it holds: the sound fields are
// held to values the console can reach, so that no countdown stalls, no
// clock runs a frame away and no level leaves its range.
#include "core/audio/sound.h"
#include "core/audio/wave.h"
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

void ws_sound_stateLoaded() {
  WsState* const ws = pWS;
  ws->noise_lfsr &= NOISE_REGISTER_MASK;
  ws->noise_clock = held(ws->noise_clock, 0, SOUND_FRAME_CYCLES);
  ws->noise_countdown = held(ws->noise_countdown, 0, LONGEST_NOISE_PERIOD);
  ws->sweep_clock = held(ws->sweep_clock, 0, SOUND_FRAME_CYCLES);
  ws->sweep_countdown = held(ws->sweep_countdown, 0, LONGEST_SWEEP_PERIOD);
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    ws->wave_index[c] &= 31;
    ws->wave_phase[c] %= WAVE_PHASE_LIMIT;
  }
  for (int side = 0; side < 2; ++side) {
    ws->hyper_out[side] = held(ws->hyper_out[side], -SAMPLE_LIMIT, SAMPLE_LIMIT - 1);
    ws->dc_level[side] = held(ws->dc_level[side], -DC_LEVEL_LIMIT, DC_LEVEL_LIMIT);
  }
  ws->hyper_next_side &= 1;
  ws->sdma_next = held(ws->sdma_next, 0, SOUND_FRAME_CYCLES + LONGEST_DMA_PERIOD);
  ws->sdma_start_source &= ADDRESS_MASK;
  ws->sdma_start_length &= ADDRESS_MASK;
  ws->sound_first_sample = held(ws->sound_first_sample, 0, SAMPLE_TIME_PER_SAMPLE - 1);
}
