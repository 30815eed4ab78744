// The frame's sound mix: RefreshSound with all four channels on, once as
// plain wave channels and once with voice, sweep and noise modes, and once
// with a voice byte and a volume write on every scanline (as the sound DMA
// and a busy game make them), including the clamp into the frame's output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

// The benchmark's own machine (made once: it is large).
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

void set_up_channels(uint8_t control) {
  Machine& m = machine();
  std::memset(&m.ws, 0, sizeof m.ws);
  m.sound = {};
  machine().scanline = 0;
  for (int c = 0; c < SOUND_CHANNELS; ++c) {
    for (int i = 0; i < 16; ++i) machine().ws.ram[c * 16 + i] = static_cast<uint8_t>(0x1F * (i + c));
    cpu_writeport(machine(), port::SND_CH1_PITCH_L + 2 * c, static_cast<uint8_t>(0x40 * c + 0x13));
    cpu_writeport(machine(), port::SND_CH1_PITCH_H + 2 * c, static_cast<uint8_t>(c + 3));
    cpu_writeport(machine(), port::SND_CH1_VOL + c, 0x9C);
  }
  cpu_writeport(machine(), port::SND_SWEEP_VALUE, 1);
  cpu_writeport(machine(), port::SND_SWEEP_TIME, 0x1F);
  cpu_writeport(machine(), port::SND_NOISE, SND_NOISE_ENABLE | SND_NOISE_RESET | 5);
  cpu_writeport(machine(), port::SND_CTRL, control);
}

void run_frames(benchmark::State& st, uint8_t control) {
  set_up_channels(control);
  const uint64_t made = sound_samples_made(machine());
  for (auto _ : st) {
    // The sweep switches itself off after its step; keep every mode on.
    machine().ws.ioPorts[port::SND_CTRL] = control;
    RefreshSound(machine());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(sound_samples_made(machine()) - made));
}

void BM_RefreshSoundWithWritesEveryLine(benchmark::State& st) {
  constexpr uint8_t control = SND_CH1_ON | SND_CH2_ON | SND_CH3_ON | SND_CH4_ON | SND_CH2_VOICE;
  set_up_channels(control);
  const uint64_t made = sound_samples_made(machine());
  uint8_t sample = 0;
  for (auto _ : st) {
    for (int line = 0; line < WS_LINES_PER_FRAME; ++line) {
      machine().scanline = line;
      cpu_writeport(machine(), port::SND_CH2_VOL, sample += 7);
      cpu_writeport(machine(), port::SND_CH1_VOL, sample);
    }
    machine().scanline = WS_LINES_PER_FRAME;
    RefreshSound(machine());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(static_cast<int64_t>(sound_samples_made(machine()) - made));
}

constexpr uint8_t ALL_ON = SND_CH1_ON | SND_CH2_ON | SND_CH3_ON | SND_CH4_ON;

void BM_RefreshSoundFourWaveChannels(benchmark::State& st) { run_frames(st, ALL_ON); }
void BM_RefreshSoundVoiceSweepNoise(benchmark::State& st) {
  run_frames(st, ALL_ON | SND_CH2_VOICE | SND_CH3_SWEEP | SND_CH4_NOISE);
}

}  // namespace

BENCHMARK(BM_RefreshSoundFourWaveChannels);
BENCHMARK(BM_RefreshSoundVoiceSweepNoise);
BENCHMARK(BM_RefreshSoundWithWritesEveryLine);
