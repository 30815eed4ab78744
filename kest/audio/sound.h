// The four sound channels, rendered lazily per register write and mixed per frame.
#pragma once
#include <cstdint>

inline constexpr int SAMPLES_PER_FRAME = 588;
inline constexpr int SOUND_SAMPLE_RATE = 44100;
inline constexpr int SOUND_CHANNELS = 4;

struct HalSnd {
  int32_t chanPos[4];
  int32_t mixLeft[2048];
  int32_t mixRight[2048];
};
extern HalSnd halSnd;
extern int32_t waveTable[4][32];

// A channel's volume byte: the low nibble scales the left output, the high
// nibble the right.
inline constexpr int32_t volume_left(uint8_t v) { return v & 0x0F; }
inline constexpr int32_t volume_right(uint8_t v) { return v >> 4; }

void render_update_sound(int first, int last, int pos);
void RefreshSound();
// Sample position of the current scanline.
int ws_sound_position();

// Port writes of the sound registers 0x80-0x94: catch-up, store, effects.
void ws_sound_writePort(uint8_t port, uint8_t value);
// Reads of 0x92 / 0x93.
uint8_t ws_sound_readPort(uint8_t port);

// The renderers: add samples chanPos[c] .. end - 1 of channel c (0..3) into
// the mix buffers. They leave chanPos to their caller.
void mixer_psg(int c, int end);
void mixer_voice(int c, int end);
void mixer_sweep(int c, int end);
void mixer_noise(int c, int end);
