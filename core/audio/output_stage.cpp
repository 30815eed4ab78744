// The output stage: what the player hears, the headphone mix while port
// 0x91 has the headphone output on, otherwise the speaker's mono output on
// both sides while the speaker is on, otherwise silence; and its DC blocked,
// as the console's output capacitor does: constant levels, silence among
// them, settle at exactly 0. The headphone jack always reads as plugged
// (bit 7 of 0x91), which on the console cuts the speaker off; a program that
// turns on only the speaker is still heard through it here, as it would be
// with the headphones pulled out.
//
// The DC blocker is a first-order high-pass run per block of 64 samples: the
// DC estimate moves 1/16 of the way to each block's mean (a time constant of
// 1024 samples, a cut-off of about 7 Hz at 44100 Hz, below the lowest tone a
// channel plays, 47 Hz), and is subtracted as a straight line from its value
// before the block to its value after, so that no step shows. Working per
// block keeps the per-sample work to a subtraction the compiler can do
// several samples at a time. The estimate never leaves the range of the
// input, so the output swings by at most that range.
#include <algorithm>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

namespace {

constexpr int DC_FRACTION_BITS = 8;    // the estimate in 1/256 of an output unit
constexpr int BLOCK_SHIFT = 6;
constexpr int BLOCK = 1 << BLOCK_SHIFT;
constexpr int TIME_CONSTANT_SHIFT = 10;  // 1024 samples
constexpr int RAMP_SHIFT = DC_FRACTION_BITS + BLOCK_SHIFT;
constexpr int32_t RAMP_ROUNDING = 1 << (RAMP_SHIFT - 1);

// The estimate's line over one block of n samples, subtracted in place.
// Outputs stay within 32 bits: |x| < 2^15, the estimate < 2^23, and its
// line in 1/64 steps < 2^29. Whole blocks take the path with n known, which
// the compiler turns into work on several samples at a time.
template <int FIXED_N>
void block_dc(int32_t* x, int variableN, int32_t& level) {
  const int n = FIXED_N ? FIXED_N : variableN;
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += x[i];
  const int32_t target = sum * (1 << DC_FRACTION_BITS) / n;
  const int32_t delta = target - level;
  int32_t step = (delta * n) >> TIME_CONSTANT_SHIFT;
  if (step == 0 && delta > 0) step = 1;  // a constant input is met exactly
  // The line from level to level + step, in 1/64 of a unit per sample; a
  // short block reaches only part of the way, which is as near.
  const int32_t slope = step * BLOCK / n;
  int32_t line = level * BLOCK + RAMP_ROUNDING;
  for (int i = 0; i < n; ++i) {
    line += slope;
    x[i] -= line >> RAMP_SHIFT;
  }
  level += step;
}

void silence(int32_t* x, int n) {
  for (int i = 0; i < n; ++i) x[i] = 0;
}

void add_hyper_voice(int32_t* x, const int32_t* hyper, int n) {
  for (int i = 0; i < n; ++i) x[i] += hyper[i];
}

// The speaker's 8 bits from the two sides' sums, as the same output on both.
void speaker(int32_t* left, int32_t* right, int n, int shift, int32_t step) {
  for (int i = 0; i < n; ++i) {
    const int32_t mono = (left[i] + right[i]) / CHANNEL_OUTPUT_SCALE;
    const int32_t level = std::min(mono >> shift, SPEAKER_MAX) * step;
    left[i] = level;
    right[i] = level;
  }
}

enum class Heard { Silence, Headphones, Speaker };

Heard heard_output(uint8_t control) {
  if (control & SND_OUTPUT_HEADPHONES) return Heard::Headphones;
  if (control & SND_OUTPUT_SPEAKER) return Heard::Speaker;
  return Heard::Silence;
}

}  // namespace

void output_stage(Machine& m, int end) {
  const uint8_t* const P = m.ws.ioPorts;
  const Heard heard = heard_output(P[port::SND_OUTPUT]);
  const int shift = (P[port::SND_OUTPUT] & SND_OUTPUT_SPEAKER_SHIFT_MASK) >> SND_OUTPUT_SPEAKER_SHIFT_SHIFT;
  const int32_t step = (P[port::SND_SPEAKER_VOL] & SND_SPEAKER_VOL_MASK) * SPEAKER_STEP_PER_VOLUME;
  const bool hyper = m.sound.halSnd.hyperRendered;
  // Silence in, with the DC estimate settled at 0, is silence out whatever
  // is heard: the speaker's level of 0 is 0, and the blocker subtracts
  // nothing and stays at 0.
  const int32_t* const dcLevel = m.sound.state.dc_level;
  if (m.sound.halSnd.mixSilent && !hyper && dcLevel[0] == 0 && dcLevel[1] == 0) {
    if (end > m.sound.halSnd.outputPos) m.sound.halSnd.outputPos = end;
    return;
  }
  if (m.sound.halSnd.outputPos < end) m.sound.halSnd.mixSilent = false;
  for (int i = m.sound.halSnd.outputPos; i < end; i += BLOCK) {
    const int n = end - i < BLOCK ? end - i : BLOCK;
    int32_t* const left = m.sound.halSnd.mixLeft + i;
    int32_t* const right = m.sound.halSnd.mixRight + i;
    switch (heard) {
      case Heard::Headphones:
        if (hyper) {
          add_hyper_voice(left, m.sound.halSnd.hyperLeft + i, n);
          add_hyper_voice(right, m.sound.halSnd.hyperRight + i, n);
        }
        break;
      case Heard::Speaker:
        speaker(left, right, n, shift, step);
        break;
      case Heard::Silence:
        silence(left, n);
        silence(right, n);
        break;
    }
    if (hyper) {
      silence(m.sound.halSnd.hyperLeft + i, n);
      silence(m.sound.halSnd.hyperRight + i, n);
    }
    if (n == BLOCK) {
      block_dc<BLOCK>(left, n, m.sound.state.dc_level[0]);
      block_dc<BLOCK>(right, n, m.sound.state.dc_level[1]);
    } else {
      block_dc<0>(left, n, m.sound.state.dc_level[0]);
      block_dc<0>(right, n, m.sound.state.dc_level[1]);
    }
  }
  if (end > m.sound.halSnd.outputPos) m.sound.halSnd.outputPos = end;
}
