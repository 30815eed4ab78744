// The sample ring between the emulation thread and the sound thread.
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr int SOUND_RING_FRAMES = 40960;
inline constexpr int SOUND_RING_DROP_LEVEL = 0x5000;

// One stereo frame per entry, left then right: the device's own layout.
extern int16_t soundRing[SOUND_RING_FRAMES][2];
// Next entry to write (written only by the emulation thread) and to play
// (written only by the sound thread). Each side publishes its index with
// release ordering after the entries it covers and reads the other's with
// acquire ordering before touching them.
extern std::atomic<int32_t> soundRingWrite;
extern std::atomic<int32_t> soundRingRead;

// Empties the ring and its measurements, before the sound thread runs.
void sound_ring_reset();
// Appends one frame's stereo samples (the machine's frame output); at half
// full or more the block is dropped whole.
void sound_ring_push(const int16_t (*frames)[2], int n);
// Drops what is queued and not yet played (a state loaded: it belongs to
// the abandoned timeline), moving the write index back onto the read index
// without touching the sound thread's side.
void sound_ring_drop_queued();
int sound_ring_fill();
// The sound thread's callback: fills n stereo 16-bit frames.
void sound_ring_take(void* buffer, int n);

// Measurements of the sound path, printed on standard error at the end of a run:
// blocks played as silence because too little was queued, frames dropped at
// half full, and the average fill seen by the consumer in milliseconds.
// Counting starts with the first queued frame (the silence before it is the
// start-up); the "settled" figures leave out the first second of device time
// after it, when the frame loop may still be catching up.
struct SoundRingStats {
  long underruns;
  long droppedFrames;
  double averageFillMs;
  long settledUnderruns;
  double settledMaxFillMs;
};
SoundRingStats sound_ring_stats();
void sound_ring_report();
