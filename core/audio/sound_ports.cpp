// The sound registers as the processor writes and reads them: each write
// first brings the sources it affects up to the current cycle with the old
// settings, then stores the byte as far as the port keeps it.
#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr int CH1 = 0, CH2 = 1, CH3 = 2, CH4 = 3;
constexpr int BYTE_SHIFT = 8;
constexpr int LEFT = 0, RIGHT = 1;

void catch_up(Machine& m, int first, int last) { sound_catch_up(m, first, last, sound_now(m)); }

// Every source, and the output stage after them, up to the current cycle.
void output_up_to_now(Machine& m) {
  const int32_t now = sound_now(m);
  sound_catch_up(m, 0, SOUND_SOURCES, now);
  output_stage(m, sound_sample_at(m, now));
}

}  // namespace

void ws_sound_writePort(Machine& m, uint8_t p, uint8_t value) {
  uint8_t* const P = m.ws.ioPorts;
  switch (p) {
    case port::SND_CH1_PITCH_L:
    case port::SND_CH1_VOL:
      catch_up(m, CH1, CH1 + 1);
      P[p] = value;
      break;
    case port::SND_CH2_PITCH_L:
    case port::SND_CH2_VOL:
    case port::SND_VOICE_CTRL:
      catch_up(m, CH2, CH2 + 1);
      P[p] = p == port::SND_VOICE_CTRL ? value & SND_VOICE_CTRL_MASK : value;
      break;
    case port::SND_CH3_PITCH_L:
    case port::SND_CH3_VOL:
    case port::SND_SWEEP_VALUE:
      catch_up(m, CH3, CH3 + 1);
      P[p] = value;
      break;
    case port::SND_CH4_PITCH_L:
    case port::SND_CH4_VOL:
      catch_up(m, CH4, CH4 + 1);
      P[p] = value;
      break;
    case port::SND_CH1_PITCH_H:
    case port::SND_CH2_PITCH_H:
    case port::SND_CH3_PITCH_H:
    case port::SND_CH4_PITCH_H: {
      const int c = (p - port::SND_CH1_PITCH_H) / 2;
      catch_up(m, c, c + 1);
      P[p] = value & SND_PITCH_H_MASK;
      break;
    }
    case port::SND_SWEEP_TIME:
      catch_up(m, CH3, CH3 + 1);
      P[p] = value & SND_SWEEP_TIME_MASK;
      // Any write restarts the step timer.
      sweep_restart(m);
      break;
    case port::SND_TEST: {
      catch_up(m, CH3, CH3 + 1);
      const bool sweepRateChanged = (P[p] ^ value) & SND_TEST_FAST_SWEEP;
      P[p] = value;
      if (sweepRateChanged) sweep_restart(m);
      break;
    }
    case port::SND_NOISE:
      catch_up(m, CH4, CH4 + 1);
      // The reset bit acts at once and reads back 0.
      P[p] = value & SND_NOISE_MASK;
      if (value & SND_NOISE_RESET) noise_restart(m);
      break;
    case port::SND_CTRL:
      catch_up(m, 0, SOUND_CHANNELS);
      P[p] = value & SND_CTRL_MASK;
      break;
    case port::SND_OUTPUT:
      // The outputs, the speaker's shift and its volume act from this sample on.
      output_up_to_now(m);
      P[p] = (value & SND_OUTPUT_WRITABLE) | SND_OUTPUT_ALWAYS_SET;
      break;
    case port::SND_SPEAKER_VOL:
      output_up_to_now(m);
      P[p] = value & SND_SPEAKER_VOL_MASK;
      break;
    case port::HYPER_CTRL_LO:
      catch_up(m, HYPER_VOICE_SOURCE, HYPER_VOICE_SOURCE + 1);
      P[p] = value;
      break;
    case port::HYPER_CTRL_HI:
      catch_up(m, HYPER_VOICE_SOURCE, HYPER_VOICE_SOURCE + 1);
      P[p] = value & HYPER_CTRL_HI_MASK;
      if (value & HYPER_RESET) {
        m.sound.state.hyper_out[LEFT] = 0;
        m.sound.state.hyper_out[RIGHT] = 0;
        m.sound.state.hyper_next_side = LEFT;
      }
      break;
    case port::SND_WAVE_BASE:
      // The four waves move at once; a write of wave RAM itself, a memory
      // write, is heard from each channel's next catch-up.
      catch_up(m, 0, SOUND_CHANNELS);
      P[p] = value;
      break;
    default:
      // The noise register, the test sums, the Hyper Voice outputs and its
      // undocumented input pair, and 0x9F keep nothing written.
      break;
  }
}

uint8_t ws_sound_readPort(Machine& m, uint8_t p) {
  const uint8_t* const P = m.ws.ioPorts;
  switch (p) {
    case port::SND_CH3_PITCH_L:
    case port::SND_CH3_PITCH_H:
      // The sweep's steps show up to this very cycle.
      catch_up(m, CH3, CH3 + 1);
      return P[p];
    case port::SND_RANDOM_L:
    case port::SND_RANDOM_H:
      catch_up(m, CH4, CH4 + 1);
      return static_cast<uint8_t>(p == port::SND_RANDOM_L ? m.sound.state.noise_lfsr
                                                          : m.sound.state.noise_lfsr >> BYTE_SHIFT);
    case port::SND_SUM_RIGHT_L ... port::SND_SUM_LAST:
      return sound_sum_port(m, p);
    case port::HYPER_OUT_L_LO:
    case port::HYPER_OUT_L_HI:
    case port::HYPER_OUT_R_LO:
    case port::HYPER_OUT_R_HI: {
      const int side = p >= port::HYPER_OUT_R_LO ? RIGHT : LEFT;
      const uint16_t sample = static_cast<uint16_t>(m.sound.state.hyper_out[side]);
      return static_cast<uint8_t>((p - port::HYPER_OUT_L_LO) % 2 ? sample >> BYTE_SHIFT : sample);
    }
    default:
      return P[p];
  }
}
