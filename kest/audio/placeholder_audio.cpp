// Temporary bodies until the sound's own files land; delete when replaced.
#include "kest/common/wav_writer.h"
#include "kest/audio/sound.h"
#include "kest/common/sound_ring.h"
HalSnd halSnd;
int32_t waveTable[4][32];
void render_update_sound(int, int, int) {}
void RefreshSound() {}
int ws_sound_position() { return 0; }
void ws_sound_writePort(uint8_t, uint8_t) {}
uint8_t ws_sound_readPort(uint8_t) { return 0; }
// Nonzero, so a caller that tests for sound carries on instead of returning early.
int HAL_Sound() { return 1; }
int HAL_Sound_Init() { return 1; }
void HAL_Sound_Proc32(int32_t*, int32_t*, int) {}
int sndBufLen() { return 0; }
void gp2x_sound_frame(void*, void*, int) {}
// False agrees with wav_is_open below: a recording never counts as started.
bool wav_open(const char*) { return false; }
void wav_append(const int16_t*, int) {}
void wav_close() {}
bool wav_is_open() { return false; }
SoundRingStats sound_ring_stats() { return {0, 0, 0.0}; }
void sound_ring_report() {}
