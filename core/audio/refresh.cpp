// The frame's mix: catching sources up to a sample position or a cycle, and
// handing the finished frame through the output stage to the frame's output,
// clamped to 16 bits, where the front end takes it.
#include "core/audio/sound.h"

#include <algorithm>
#include <cstring>

#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

using Renderer = void (*)(Machine& m, int c, int end);

// The renderer source c plays with now, or none. Voice mode plays even with
// channel 2's on bit clear; Hyper Voice plays while enabled.
Renderer renderer_for(Machine& m, int c) {
  const uint8_t* const P = m.ws.ioPorts;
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

int32_t sound_frame_samples(const Machine& m) { return frame_samples(m.sound.state.sound_first_sample); }
int32_t sound_sample_at(const Machine& m, int32_t cycle) {
  return samples_before(cycle, m.sound.state.sound_first_sample);
}
int32_t sound_cycle_of(const Machine& m, int32_t sample) {
  return cycle_of_sample(sample, m.sound.state.sound_first_sample);
}
uint64_t sound_samples_made(const Machine& m) { return m.sound.samplesMade; }

int32_t sound_now(const Machine& m) {
  const int32_t cycle = ws_frameCycle(m);
  return cycle < SOUND_FRAME_CYCLES ? cycle : SOUND_FRAME_CYCLES;
}

void render_update_sound(Machine& m, int first, int last, int pos) {
  for (int c = first; c < last; ++c) {
    // The sound DMA's bytes of a line are placed at their own cycles, which
    // may lie ahead of the processor's writes in that line: a source already
    // past pos stays where it is.
    if (pos <= m.sound.halSnd.chanPos[c]) continue;
    // A source that is off still moves on: switching it on later does not
    // back-fill the stretch it was silent.
    if (const Renderer render = renderer_for(m, c)) {
      m.sound.halSnd.mixSilent = false;
      render(m, c, pos);
    }
    m.sound.halSnd.chanPos[c] = pos;
  }
}

void sound_catch_up(Machine& m, int first, int last, int32_t cycle) {
  render_update_sound(m, first, last, sound_sample_at(m, cycle));
  // The sweep and the noise register also run between samples, as the
  // program sees them in their ports.
  if (first <= SWEEP_CHANNEL && SWEEP_CHANNEL < last) sweep_advance_to(m, cycle);
  if (first <= NOISE_CHANNEL && NOISE_CHANNEL < last) noise_advance_to(m, cycle);
}

namespace {

// As a minimum and maximum, which the loop does several at a time.
inline int16_t clamp_sample(int32_t v) {
  return static_cast<int16_t>(std::min(std::max(v, -SOUND_CLAMP_LIMIT), SOUND_CLAMP_LIMIT));
}

}  // namespace

void sound_take_frame_output(Sound& sound, int n) {
  if (n > MAX_SAMPLES_PER_FRAME) n = MAX_SAMPLES_PER_FRAME;
  sound.frameOutputPairs = n;
  if (sound.halSnd.mixSilent) {
    const int known = sound.frameOutputZeroPairs;
    if (known < n) {
      std::memset(sound.frameOutput[known], 0, sizeof sound.frameOutput[0] * (n - known));
      sound.frameOutputZeroPairs = n;
    }
    return;
  }
  sound.frameOutputZeroPairs = 0;
  int32_t* const left = sound.halSnd.mixLeft;
  int32_t* const right = sound.halSnd.mixRight;
  for (int i = 0; i < n; ++i) {
    sound.frameOutput[i][0] = clamp_sample(left[i]);
    sound.frameOutput[i][1] = clamp_sample(right[i]);
    left[i] = 0;
    right[i] = 0;
  }
  sound.halSnd.mixSilent = true;
}

void RefreshSound(Machine& m) {
  const int32_t samples = sound_frame_samples(m);
  sound_catch_up(m, 0, SOUND_SOURCES, SOUND_FRAME_CYCLES);
  output_stage(m, samples);
  sound_take_frame_output(m.sound, samples);
  m.sound.samplesMade += static_cast<uint64_t>(samples);
  for (int32_t& pos : m.sound.halSnd.chanPos) pos = 0;
  m.sound.halSnd.outputPos = 0;
  m.sound.halSnd.hyperRendered = false;
  // The clocks count from the new frame's start, and so does the sample grid.
  m.sound.state.sound_first_sample = next_first_sample(m.sound.state.sound_first_sample);
  m.sound.state.noise_clock -= SOUND_FRAME_CYCLES;
  m.sound.state.sweep_clock -= SOUND_FRAME_CYCLES;
  // A transfer running at the frame's end is due from the new frame's start
  // on; a stopped one's stamp is set afresh when it starts.
  m.sound.state.sdma_next -= SOUND_FRAME_CYCLES;
  if (m.sound.state.sdma_next < 0) m.sound.state.sdma_next = 0;
}
