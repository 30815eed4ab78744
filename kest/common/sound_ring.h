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
