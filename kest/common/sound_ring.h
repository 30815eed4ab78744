// The sample ring between the emulation thread and the sound thread.
#pragma once
#include <cstdint>

inline constexpr int SOUND_RING_FRAMES = 40960;
inline constexpr int SOUND_RING_DROP_LEVEL = 0x5000;

int HAL_Sound();
int HAL_Sound_Init();
void HAL_Sound_Proc32(int32_t* left, int32_t* right, int n);
int sndBufLen();
// The sound thread's callback: fills n stereo 16-bit frames.
void gp2x_sound_frame(void* opaque, void* buffer, int n);

// Measurements of the sound path, printed on standard error at the end of a run:
// blocks played as silence because too little was queued, frames dropped at
// half full, and the average fill seen by the consumer in milliseconds.
struct SoundRingStats {
  long underruns;
  long droppedFrames;
  double averageFillMs;
};
SoundRingStats sound_ring_stats();
void sound_ring_report();
