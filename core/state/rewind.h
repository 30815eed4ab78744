// The rewind buffer: machine states of the last seconds of play, one every
// REWIND_INTERVAL_FRAMES frames. The newest is kept whole; each older one is
// kept as the zlib-compressed XOR of it and its newer neighbour, which is
// mostly zeros, so ten seconds fit in a few megabytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ws/machine.h"

inline constexpr int REWIND_INTERVAL_FRAMES = 5;
// 12 seconds at 75 frames a second.
inline constexpr int REWIND_SNAPSHOTS = 12 * 75 / REWIND_INTERVAL_FRAMES;
// The compressed differences may take at most this much; the oldest go first.
inline constexpr size_t REWIND_MEMORY_LIMIT = 64u << 20;

// The snapshots of one machine's past.
struct RewindBuffer {
  RewindBuffer();
  struct Difference {
    std::vector<uint8_t> packed;  // zlib stream of older XOR newer
    int frame;                    // frames emulated at the older snapshot
  };
  std::vector<Difference> ring;
  int oldest = 0;       // ring index of the oldest difference
  int differences = 0;  // how many are held
  size_t packedBytes = 0;
  std::vector<uint8_t> newest;   // the newest snapshot, whole
  int newestFrame = -1;          // -1: no snapshot
  std::vector<uint8_t> scratch;  // a capture, then its XOR against newest
  std::vector<uint8_t> packBuffer;
};

// Forgets every snapshot (a new machine, or a state loaded from a file).
void rewind_clear(RewindBuffer& r);
// Called between frames: keeps a snapshot of the machine when
// REWIND_INTERVAL_FRAMES frames have been emulated since the last one (or
// the machine went back in time).
void rewind_capture(RewindBuffer& r, const Machine& m);
// Puts the machine back to the newest snapshot older than where it stands
// and forgets it, so that each call goes further back. False when there is
// nothing older to go back to.
bool rewind_step_back(RewindBuffer& r, Machine& m);

int rewind_snapshot_count(const RewindBuffer& r);
// Frames emulated at the oldest snapshot kept (-1 when none).
int rewind_oldest_frame(const RewindBuffer& r);
// Bytes held: the whole newest state, the work buffers and the differences.
size_t rewind_memory_used(const RewindBuffer& r);
