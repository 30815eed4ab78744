// The sound registers as the processor writes and reads them: each write
// first brings the channels it affects up to the current scanline with the
// old settings, then stores the byte.
#include "kest/audio/sound.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/scanline.h"
#include "kest/ws/state.h"

namespace {

constexpr int32_t SCANLINE_SAMPLES_NUM = 3722;  // 588 samples over 158 lines
constexpr int32_t SCANLINE_SAMPLES_DEN = 1000;
constexpr uint32_t NOISE_RESET_VALUE = 0x51F631E4;
constexpr int32_t NOISE_RATE_UNIT = 0x200;
constexpr uint8_t RANDOM_L_INCREMENT = 1;
constexpr uint8_t RANDOM_H_INCREMENT = 3;

void catch_up(int first, int last) { render_update_sound(first, last, ws_sound_position()); }

}  // namespace

int ws_sound_position() {
  // Between frames the line counter reads one past the last line; positions
  // never pass the frame's end.
  int line = ws_scanline;
  if (line < 0) line = 0;
  const int pos = line * SCANLINE_SAMPLES_NUM / SCANLINE_SAMPLES_DEN;
  return pos < SAMPLES_PER_FRAME ? pos : SAMPLES_PER_FRAME;
}

void ws_sound_writePort(uint8_t p, uint8_t value) {
  WsState* const ws = pWS;
  switch (p) {
    case port::SND_CH1_PITCH_L:
    case port::SND_CH1_PITCH_H:
    case port::SND_CH1_VOL:
      catch_up(0, 1);
      break;
    case port::SND_CH2_PITCH_L:
    case port::SND_CH2_PITCH_H:
    case port::SND_CH2_VOL:
      catch_up(1, 2);
      break;
    case port::SND_CH3_PITCH_L:
    case port::SND_CH3_PITCH_H:
    case port::SND_CH3_VOL:
      catch_up(2, 3);
      break;
    case port::SND_SWEEP_VALUE:
    case port::SND_SWEEP_TIME:
      // Set before the catch-up: a channel already sweeping latches during
      // this very catch-up, still seeing the old byte.
      ws->sweep_reload = 1;
      catch_up(2, 3);
      break;
    case port::SND_CH4_PITCH_L:
    case port::SND_CH4_PITCH_H:
    case port::SND_CH4_VOL:
    case port::SND_NOISE:
      catch_up(3, 4);
      break;
    case port::SND_CTRL:
    case port::SND_VOICE_CTRL:
      catch_up(0, SOUND_CHANNELS);
      break;
    default:
      break;
  }

  if (p == port::SND_OUTPUT) {
    ws->ioPorts[p] = value | SND_OUTPUT_ALWAYS_SET;
    return;
  }
  ws->ioPorts[p] = value;
  if (p == port::SND_NOISE) {
    ws->noise_rate = (value & SND_NOISE_RATE_MASK) * NOISE_RATE_UNIT;
    if (value & SND_NOISE_RESET) {
      ws->noise_lfsr = NOISE_RESET_VALUE;
      ws->noise_level = 0;
      ws->noise_counter = 0;
    }
  }
}

uint8_t ws_sound_readPort(uint8_t p) {
  uint8_t* const P = pWS->ioPorts;
  // Free-running bytes while channel 4 plays; they are not the noise register.
  if (P[port::SND_CTRL] & SND_CH4_ON) {
    if (p == port::SND_RANDOM_L) P[p] = static_cast<uint8_t>(P[p] + RANDOM_L_INCREMENT);
    if (p == port::SND_RANDOM_H) P[p] = static_cast<uint8_t>(P[p] + RANDOM_H_INCREMENT);
  }
  return P[p];
}
