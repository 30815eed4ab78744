// The frame's mix: catching sources up to a sample position or a cycle, and
// handing the finished frame through the output stage to the sample ring.
#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "host/common/sound_ring.h"

HalSnd halSnd;
int32_t waveTable[4][32];

namespace {

using Renderer = void (*)(int c, int end);

// The renderer source c plays with now, or none. Voice mode plays even with
// channel 2's on bit clear; Hyper Voice plays while enabled.
Renderer renderer_for(int c) {
  const uint8_t* const P = pWS->ioPorts;
  const uint8_t control = P[port::SND_CTRL];
  switch (c) {
    case 0:
      return control & SND_CH1_ON ? mixer_psg : nullptr;
    case 1:
      if (control & SND_CH2_VOICE) return mixer_voice;
      return control & SND_CH2_ON ? mixer_psg : nullptr;
    case 2:
      if (!(control & SND_CH3_ON)) return nullptr;
      return control & SND_CH3_SWEEP ? mixer_sweep : mixer_psg;
    case 3:
      if (!(control & SND_CH4_ON)) return nullptr;
      return control & SND_CH4_NOISE ? mixer_noise : mixer_psg;
    default:
      return P[port::HYPER_CTRL_LO] & HYPER_ENABLE ? mixer_hyper_voice : nullptr;
  }
}

constexpr int SWEEP_CHANNEL = 2;
constexpr int NOISE_CHANNEL = 3;

}  // namespace

namespace {
uint64_t samplesMade = 0;
}  // namespace

int32_t sound_frame_samples() { return frame_samples(pWS->sound_first_sample); }
int32_t sound_sample_at(int32_t cycle) { return samples_before(cycle, pWS->sound_first_sample); }
int32_t sound_cycle_of(int32_t sample) { return cycle_of_sample(sample, pWS->sound_first_sample); }
uint64_t sound_samples_made() { return samplesMade; }

int32_t sound_now() {
  const int32_t cycle = ws_frameCycle();
  return cycle < SOUND_FRAME_CYCLES ? cycle : SOUND_FRAME_CYCLES;
}

void render_update_sound(int first, int last, int pos) {
  if (!HAL_Sound()) return;
  for (int c = first; c < last; ++c) {
    // The sound DMA's bytes of a line are placed at their own cycles, which
    // may lie ahead of the processor's writes in that line: a source already
    // past pos stays where it is.
    if (pos <= halSnd.chanPos[c]) continue;
    // A source that is off still moves on: switching it on later does not
    // back-fill the stretch it was silent.
    if (const Renderer render = renderer_for(c)) render(c, pos);
    halSnd.chanPos[c] = pos;
  }
}

void sound_catch_up(int first, int last, int32_t cycle) {
  render_update_sound(first, last, sound_sample_at(cycle));
  // The sweep and the noise register also run between samples, as the
  // program sees them in their ports.
  if (first <= SWEEP_CHANNEL && SWEEP_CHANNEL < last) sweep_advance_to(cycle);
  if (first <= NOISE_CHANNEL && NOISE_CHANNEL < last) noise_advance_to(cycle);
}

void RefreshSound() {
  if (!HAL_Sound()) return;
  WsState* const ws = pWS;
  const int32_t samples = sound_frame_samples();
  sound_catch_up(0, SOUND_SOURCES, SOUND_FRAME_CYCLES);
  output_stage(samples);
  HAL_Sound_Proc32(halSnd.mixLeft, halSnd.mixRight, samples);
  samplesMade += static_cast<uint64_t>(samples);
  for (int32_t& pos : halSnd.chanPos) pos = 0;
  halSnd.outputPos = 0;
  halSnd.hyperRendered = false;
  // The clocks count from the new frame's start, and so does the sample grid.
  ws->sound_first_sample = next_first_sample(ws->sound_first_sample);
  ws->noise_clock -= SOUND_FRAME_CYCLES;
  ws->sweep_clock -= SOUND_FRAME_CYCLES;
  // A transfer running at the frame's end is due from the new frame's start
  // on; a stopped one's stamp is set afresh when it starts.
  ws->sdma_next -= SOUND_FRAME_CYCLES;
  if (ws->sdma_next < 0) ws->sdma_next = 0;
}
