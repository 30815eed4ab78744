// The console's sound: four wave channels (with voice, sweep and noise
// modes), the Colour's Hyper Voice and the sound DMA, rendered lazily per
// register write and mixed per frame through the headphone output stage.
#pragma once
#include <cstdint>

struct Machine;

inline constexpr int SOUND_SAMPLE_RATE = 44100;
inline constexpr int SOUND_CHANNELS = 4;
// The four channels and Hyper Voice, each caught up on its own.
inline constexpr int SOUND_SOURCES = 5;
inline constexpr int HYPER_VOICE_SOURCE = 4;

// The output runs at 44100 Hz on the console's clock: a sample every
// 3072000 / 44100 = 10240 / 147 processor cycles. Sample times are counted
// in 1/147 of a cycle, so that every sample lies on a whole time. A frame of
// 159 lines of 256 cycles then holds 584.325 samples: 584 or 585 of them,
// 23373 every 40 frames, as the frame's first sample moves along the grid.
inline constexpr int32_t SOUND_FRAME_CYCLES = 159 * 256;
inline constexpr int32_t SAMPLE_TIME_PER_CYCLE = 147;
inline constexpr int32_t SAMPLE_TIME_PER_SAMPLE = 10240;
static_assert(int64_t{SOUND_SAMPLE_RATE} * SAMPLE_TIME_PER_SAMPLE == int64_t{3072000} * SAMPLE_TIME_PER_CYCLE);
inline constexpr int32_t FRAME_SAMPLE_TIME = SOUND_FRAME_CYCLES * SAMPLE_TIME_PER_CYCLE;
inline constexpr int MAX_SAMPLES_PER_FRAME =
    (FRAME_SAMPLE_TIME + SAMPLE_TIME_PER_SAMPLE - 1) / SAMPLE_TIME_PER_SAMPLE;
static_assert(MAX_SAMPLES_PER_FRAME == 585);

// With the frame's first sample `first` time units after its start (0 to
// 10239; SoundState::sound_first_sample): the samples the frame holds, the
// samples before a cycle of the frame (so the first sample at or after it),
// and the cycle sample i lies in.
inline constexpr int32_t frame_samples(int32_t first) {
  return (FRAME_SAMPLE_TIME - first + SAMPLE_TIME_PER_SAMPLE - 1) / SAMPLE_TIME_PER_SAMPLE;
}
inline constexpr int32_t samples_before(int32_t cycle, int32_t first) {
  return (cycle * SAMPLE_TIME_PER_CYCLE - first + SAMPLE_TIME_PER_SAMPLE - 1) / SAMPLE_TIME_PER_SAMPLE;
}
inline constexpr int32_t cycle_of_sample(int32_t sample, int32_t first) {
  return (first + sample * SAMPLE_TIME_PER_SAMPLE) / SAMPLE_TIME_PER_CYCLE;
}
// The next frame's first sample.
inline constexpr int32_t next_first_sample(int32_t first) {
  return first + frame_samples(first) * SAMPLE_TIME_PER_SAMPLE - FRAME_SAMPLE_TIME;
}

// Levels in the mix. The channels add sample (0-15) x volume (0-15) per
// side, the voice its byte, into the console's 10-bit sums (at most 930
// with every documented setting); Hyper Voice adds its 16-bit sample on the
// headphones. The scales keep the two spans, 930 x 24 + 65536 / 8 = 30512,
// inside the output's 32766 even after the DC blocker, whose output swings
// by at most the span of its input.
inline constexpr int32_t CHANNEL_OUTPUT_SCALE = 24;
inline constexpr int HYPER_OUTPUT_SHIFT = 3;

// The speaker: the 11-bit mono sum (left + right) shifted right by 0 to 3
// (port 0x91 bits 1-2) into the speaker's 8 bits, then scaled by the
// Colour's speaker volume (port 0x9E, 0-3). A shifted sum past 8 bits is
// held at 255 (our choice: whether the console wraps or clips there is not
// known). Each step of the 8 bits is 32 output units per volume step, so at
// shift 3 and volume 3 a sound centred on both sides is as loud through the
// speaker as through the headphones (sum / 8 x 96 = each side's sum x 24),
// and the loudest speaker output, 255 x 96 = 24480, stays inside the
// headphones' span.
inline constexpr int32_t SPEAKER_MAX = 255;
inline constexpr int32_t SPEAKER_STEP_PER_VOLUME = 32;

// The channels' state between samples, kept in a saved state. Clocks are
// processor cycles since the start of the current frame; the frame end
// moves them back by a frame.
struct SoundState {
  uint32_t noise_lfsr;      // the 15-bit shift register read at 0x92/0x93
  int32_t noise_clock;      // cycle the register has been brought up to
  int32_t noise_countdown;  // cycles until its next step
  int32_t sweep_clock;      // cycle the sweep has been brought up to
  int32_t sweep_countdown;  // cycles until its next step
  int32_t wave_index[4];
  uint32_t wave_phase[4];
  int32_t hyper_out[2];        // Hyper Voice output samples, left and right
  int32_t hyper_next_side;     // stereo input: 0 while the next byte is the left one
  int32_t dc_level[2];         // the output stage's DC estimate per side, fixed point
  int32_t sdma_next;           // cycle of the sound DMA's next byte
  uint32_t sdma_start_source;  // source and length as the processor wrote them,
  uint32_t sdma_start_length;  // restored when a repeating transfer ends
  int32_t sound_first_sample;  // the frame's first output sample, in 1/147 cycle from its start
};

// The frame's mix, empty between frames.
struct HalSnd {
  int32_t chanPos[SOUND_SOURCES];
  int32_t outputPos;  // samples already through the output stage
  // The four channels' sums, scaled (multiples of CHANNEL_OUTPUT_SCALE).
  int32_t mixLeft[2048];
  int32_t mixRight[2048];
  // Hyper Voice apart, for the headphones only; cleared by the output stage.
  int32_t hyperLeft[2048];
  int32_t hyperRight[2048];
  bool hyperRendered;  // some Hyper Voice output in this frame
  // Every sample of the four buffers is 0: no source has been rendered and
  // the output stage has made nothing since the mix was last taken. A frame
  // of silence then passes through the output stage and into the frame's
  // output without a look at each sample. (False, as a zeroed mix starts,
  // only costs that look.)
  bool mixSilent;
};

inline constexpr int WAVE_CHANNEL_BYTES = 16;  // 32 four-bit steps

// The machine's sound: the channels' state, the frame's mix, and the wave
// tables unpacked from internal RAM (rebuilt whenever the bytes differ from
// those they were unpacked from, so never stale).
struct Sound {
  SoundState state;
  HalSnd halSnd;
  // Each channel's 32 wave samples (0-15) times the output scale.
  int32_t waveTable[4][32];
  uint8_t waveUnpackedFrom[4][WAVE_CHANNEL_BYTES];
  bool waveUnpacked[4];
  // Samples made by every frame finished since power-on, for a device that
  // plays them as they come.
  uint64_t samplesMade;
  // The finished frame's output, clamped to 16 bits: frameOutputPairs stereo
  // samples (left, right) at 44100 Hz, kept until the next frame ends, for
  // the front end to take (its sample ring, its device, a recording).
  int16_t frameOutput[MAX_SAMPLES_PER_FRAME][2];
  int32_t frameOutputPairs;
  // The output's first pairs known to be 0 (0 when not known): a silent
  // frame after a silent one has nothing to write.
  int32_t frameOutputZeroPairs;
};

inline constexpr int32_t SOUND_CLAMP_LIMIT = 32766;
// Clamps the mix's first n samples into the frame's output and clears them
// for the next frame.
void sound_take_frame_output(Sound& sound, int n);

// Channel 2's voice volume on one side (two bits of port 0x94): 3 full, 2
// half, 0 off; 1, which no source documents, is taken as a quarter.
inline constexpr int VOICE_FULL_LEVEL = 3;
inline constexpr int32_t voice_level(int32_t sample, int level) {
  return level == 0 ? 0 : sample >> (VOICE_FULL_LEVEL - level);
}
// The noise channel's sample while its register's last bit is set.
inline constexpr int32_t NOISE_SAMPLE_HIGH = 15;

// A channel's volume byte: the low nibble scales the left output, the high
// nibble the right.
inline constexpr int32_t volume_left(uint8_t v) { return v & 0x0F; }
inline constexpr int32_t volume_right(uint8_t v) { return v >> 4; }

// The frame running now: its samples, the samples before a cycle of it, and
// the cycle of sample i.
int32_t sound_frame_samples(const Machine& m);
int32_t sound_sample_at(const Machine& m, int32_t cycle);
int32_t sound_cycle_of(const Machine& m, int32_t sample);
uint64_t sound_samples_made(const Machine& m);

// Brings sources first .. last - 1 up to sample pos (a source already there
// is left alone).
void render_update_sound(Machine& m, int first, int last, int pos);
// Brings sources first .. last - 1 up to a cycle of the frame: their samples,
// and the sweep and noise registers to that very cycle.
void sound_catch_up(Machine& m, int first, int last, int32_t cycle);
void RefreshSound(Machine& m);
// The processor's current cycle within the frame.
int32_t sound_now(const Machine& m);

// Sound port writes and reads (0x64-0x6B and 0x80-0x9F): catch-up, store,
// effects.
void ws_sound_writePort(Machine& m, uint8_t port, uint8_t value);
uint8_t ws_sound_readPort(Machine& m, uint8_t port);
// The test ports 0x96-0x9D: the channels' sums per side at this moment.
uint8_t sound_sum_port(Machine& m, uint8_t port);
// Sound DMA ports 0x4A-0x53, and its bytes due during a line.
void ws_soundDma_writePort(Machine& m, uint8_t port, uint8_t value);
uint8_t ws_soundDma_readPort(const Machine& m, uint8_t port);
void ws_soundDmaLine(Machine& m, int line);
// Called after a state was loaded: holds the sound fields to values the
// console can have.
void ws_sound_stateLoaded(Machine& m);

// The sweep and the noise register brought up to a cycle (never back).
void sweep_advance_to(Machine& m, int32_t cycle);
void noise_advance_to(Machine& m, int32_t cycle);
// The sweep timer and the noise register started afresh (a write of 0x8D,
// a noise reset).
void sweep_restart(Machine& m);
void noise_restart(Machine& m);
// One step of the noise register in tap mode 0-7.
uint32_t noise_next(uint32_t lfsr, int mode);
// A byte for Hyper Voice (from the sound DMA), at a cycle of the frame.
void hyper_voice_input(Machine& m, uint8_t byte, int32_t cycle);
// The output stage on samples outputPos .. end - 1: the output heard (the
// headphone mix, else the speaker's) and the DC blocker, in place.
void output_stage(Machine& m, int end);

// The renderers: add samples start .. end - 1 of source c into the mix
// buffers, start being chanPos[c]. They leave chanPos to their caller.
void mixer_psg(Machine& m, int c, int end);
void mixer_voice(Machine& m, int c, int end);
void mixer_sweep(Machine& m, int c, int end);
void mixer_noise(Machine& m, int c, int end);
void mixer_hyper_voice(Machine& m, int c, int end);
