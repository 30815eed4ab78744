// The rewind buffer. Snapshots live in a ring of REWIND_SNAPSHOTS entries
// whose byte vectors keep their capacity, so once the ring has gone round
// capturing allocates nothing.
#include "core/state/rewind.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/frame_loop.h"

namespace {

struct Difference {
  std::vector<uint8_t> packed;  // zlib stream of older XOR newer
  int frame;                    // frames emulated at the older snapshot
};

std::vector<Difference> ring(REWIND_SNAPSHOTS - 1);
int oldest = 0;       // ring index of the oldest difference
int differences = 0;  // how many are held
size_t packedBytes = 0;

std::vector<uint8_t> newest;   // the newest snapshot, whole
int newestFrame = -1;          // -1: no snapshot
std::vector<uint8_t> scratch;  // a capture, then its XOR against newest
std::vector<uint8_t> packBuffer;

size_t state_size() { return machine_state_size(); }

void ensure_buffers() {
  const size_t size = state_size();
  if (newest.size() != size) {
    rewind_clear();
    newest.assign(size, 0);
    scratch.assign(size, 0);
    packBuffer.assign(compressBound(static_cast<uLong>(size)), 0);
  }
}

Difference& at(int i) { return ring[static_cast<size_t>((oldest + i) % (REWIND_SNAPSHOTS - 1))]; }

void drop_oldest() {
  Difference& d = at(0);
  packedBytes -= d.packed.size();
  d.packed.clear();
  oldest = (oldest + 1) % (REWIND_SNAPSHOTS - 1);
  --differences;
}

// 64 bytes a step, as eight words: a state is a few hundred KiB, XORed
// twice for every snapshot taken and once for every step back.
void xor_into(uint8_t* out, const uint8_t* other, size_t size) {
  constexpr size_t WORDS = 8;
  constexpr size_t BLOCK = WORDS * sizeof(uint64_t);
  size_t i = 0;
  for (; i + BLOCK <= size; i += BLOCK) {
    uint64_t a[WORDS], b[WORDS];
    std::memcpy(a, out + i, BLOCK);
    std::memcpy(b, other + i, BLOCK);
    for (size_t w = 0; w < WORDS; ++w) a[w] ^= b[w];
    std::memcpy(out + i, a, BLOCK);
  }
  for (; i < size; ++i) out[i] ^= other[i];
}

// newest becomes the snapshot before it, and its difference is forgotten.
bool pop_newest() {
  if (differences == 0) {
    newestFrame = -1;
    return false;
  }
  Difference& d = at(differences - 1);
  uLongf size = static_cast<uLongf>(scratch.size());
  if (uncompress(scratch.data(), &size, d.packed.data(), static_cast<uLong>(d.packed.size())) != Z_OK ||
      size != scratch.size()) {
    // Never happens with streams this module made; going back no further
    // is the safe answer if it did.
    rewind_clear();
    return false;
  }
  xor_into(newest.data(), scratch.data(), newest.size());
  newestFrame = d.frame;
  packedBytes -= d.packed.size();
  d.packed.clear();
  --differences;
  return true;
}

}  // namespace

void rewind_clear() {
  for (Difference& d : ring) d.packed.clear();
  oldest = 0;
  differences = 0;
  packedBytes = 0;
  newestFrame = -1;
}

void rewind_capture() {
  if (state_size() == 0) return;
  ensure_buffers();
  if (newestFrame >= 0 && frames_rendered >= newestFrame &&
      frames_rendered - newestFrame < REWIND_INTERVAL_FRAMES)
    return;
  machine_state_capture(scratch.data());
  if (newestFrame >= 0) {
    // scratch := new XOR old, which rebuilds the old one from the new.
    xor_into(scratch.data(), newest.data(), newest.size());
    uLongf packedSize = static_cast<uLongf>(packBuffer.size());
    compress2(packBuffer.data(), &packedSize, scratch.data(), static_cast<uLong>(scratch.size()), Z_BEST_SPEED);
    if (differences == REWIND_SNAPSHOTS - 1) drop_oldest();
    while (differences > 0 && packedBytes + packedSize > REWIND_MEMORY_LIMIT) drop_oldest();
    Difference& d = at(differences);
    d.packed.assign(packBuffer.begin(), packBuffer.begin() + static_cast<long>(packedSize));
    d.frame = newestFrame;
    packedBytes += packedSize;
    ++differences;
    // Back to the new state itself.
    xor_into(scratch.data(), newest.data(), newest.size());
  }
  newest.swap(scratch);
  newestFrame = frames_rendered;
}

bool rewind_step_back() {
  if (newestFrame < 0) return false;
  // A snapshot taken where the machine stands is no step back.
  if (newestFrame >= frames_rendered && !pop_newest()) return false;
  machine_state_restore(newest.data());
  pop_newest();
  return true;
}

int rewind_snapshot_count() { return newestFrame < 0 ? 0 : differences + 1; }

int rewind_oldest_frame() {
  if (newestFrame < 0) return -1;
  return differences ? at(0).frame : newestFrame;
}

size_t rewind_memory_used() {
  size_t held = newest.capacity() + scratch.capacity() + packBuffer.capacity();
  for (const Difference& d : ring) held += d.packed.capacity();
  return held;
}
