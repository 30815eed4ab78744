// The frame's mix: catching channels up to a sample position and handing
// the finished frame to the sample ring.
#include "kest/audio/sound.h"
#include "kest/common/sound_ring.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

HalSnd halSnd;
int32_t waveTable[4][32];

namespace {

using Renderer = void (*)(int c, int end);

// Per channel: the port 0x90 bit that selects its special mode, and the
// renderer for plain and special mode. Channel 1 has no special mode.
struct ChannelMode {
  uint8_t onBit;
  uint8_t modeBit;
  Renderer plain;
  Renderer special;
};
constexpr ChannelMode CHANNEL_MODES[SOUND_CHANNELS] = {
    {SND_CH1_ON, 0, mixer_psg, mixer_psg},
    {SND_CH2_ON, SND_CH2_VOICE, mixer_psg, mixer_voice},
    {SND_CH3_ON, SND_CH3_SWEEP, mixer_psg, mixer_sweep},
    {SND_CH4_ON, SND_CH4_NOISE, mixer_psg, mixer_noise},
};

}  // namespace

void render_update_sound(int first, int last, int pos) {
  if (!HAL_Sound()) return;
  for (int c = first; c < last; ++c) {
    const ChannelMode& mode = CHANNEL_MODES[c];
    // The mode bits are read per channel: the sweep may clear its own bit.
    const uint8_t control = pWS->ioPorts[port::SND_CTRL];
    if (control & mode.onBit) (control & mode.modeBit ? mode.special : mode.plain)(c, pos);
    // An off channel still moves on: switching it on later does not
    // back-fill the stretch it was silent.
    halSnd.chanPos[c] = pos;
  }
}

void RefreshSound() {
  if (!HAL_Sound()) return;
  render_update_sound(0, SOUND_CHANNELS, SAMPLES_PER_FRAME);
  HAL_Sound_Proc32(halSnd.mixLeft, halSnd.mixRight, SAMPLES_PER_FRAME);
  for (int32_t& pos : halSnd.chanPos) pos = 0;
}
