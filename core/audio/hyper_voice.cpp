// The Colour's Hyper Voice: bytes from the sound DMA become 16-bit output
// samples in the format the control port names (unsigned, unsigned negated,
// signed, or ignored), shifted down by its volume shift and sent to the left,
// the right, both sides, or alternately left and right. Its output reaches
// the headphones only, so it is rendered apart from the channels' mix.
#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

enum HyperFormat : uint8_t { UNSIGNED = 0, UNSIGNED_NEGATED = 1, SIGNED = 2, IGNORED = 3 };
enum HyperTarget : uint8_t { STEREO = 0, LEFT_ONLY = 1, RIGHT_ONLY = 2, MONO = 3 };
constexpr int32_t BYTE_CENTRE = 0x80;
constexpr int BYTE_TO_SAMPLE_SHIFT = 8;
constexpr int LEFT = 0;
constexpr int RIGHT = 1;

}  // namespace

void hyper_voice_input(Machine& m, uint8_t byte, int32_t cycle) {
  const uint8_t control = m.ws.ioPorts[port::HYPER_CTRL_LO];
  int32_t sample;
  switch ((control & HYPER_FORMAT_MASK) >> HYPER_FORMAT_SHIFT) {
    case UNSIGNED:
      sample = (byte - BYTE_CENTRE) * (1 << BYTE_TO_SAMPLE_SHIFT);
      break;
    case UNSIGNED_NEGATED:
      // The byte's bits inverted, so that 0 is the top and 0xFF the bottom.
      sample = (BYTE_CENTRE - 1 - byte) * (1 << BYTE_TO_SAMPLE_SHIFT);
      break;
    case SIGNED:
      sample = static_cast<int8_t>(byte) * (1 << BYTE_TO_SAMPLE_SHIFT);
      break;
    default:
      return;
  }
  sample >>= control & HYPER_SHIFT_MASK;

  sound_catch_up(m, HYPER_VOICE_SOURCE, HYPER_VOICE_SOURCE + 1, cycle);
  switch ((m.ws.ioPorts[port::HYPER_CTRL_HI] & HYPER_TARGET_MASK) >> HYPER_TARGET_SHIFT) {
    case STEREO:
      m.sound.state.hyper_out[m.sound.state.hyper_next_side] = sample;
      m.sound.state.hyper_next_side ^= 1;
      break;
    case LEFT_ONLY:
      m.sound.state.hyper_out[LEFT] = sample;
      break;
    case RIGHT_ONLY:
      m.sound.state.hyper_out[RIGHT] = sample;
      break;
    default:
      m.sound.state.hyper_out[LEFT] = sample;
      m.sound.state.hyper_out[RIGHT] = sample;
      break;
  }
}

void mixer_hyper_voice(Machine& m, int c, int end) {
  const int32_t left = m.sound.state.hyper_out[LEFT] >> HYPER_OUTPUT_SHIFT;
  const int32_t right = m.sound.state.hyper_out[RIGHT] >> HYPER_OUTPUT_SHIFT;
  const int start = m.sound.halSnd.chanPos[c];
  if (start >= end) return;
  m.sound.halSnd.hyperRendered = true;
  for (int i = start; i < end; ++i) {
    m.sound.halSnd.hyperLeft[i] += left;
    m.sound.halSnd.hyperRight[i] += right;
  }
}
