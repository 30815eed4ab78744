// The rewind buffer. Snapshots live in a ring of REWIND_SNAPSHOTS - 1
// differences whose byte vectors keep their capacity, so once the ring has
// gone round capturing allocates nothing.
#include "core/state/rewind.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "core/state/save_state.h"
#include "core/ws/machine.h"

namespace {

size_t state_size(const Machine& m) { return machine_state_size(m); }

void ensure_buffers(RewindBuffer& r, const Machine& m) {
  const size_t size = state_size(m);
  if (r.newest.size() != size) {
    rewind_clear(r);
    r.newest.assign(size, 0);
    r.scratch.assign(size, 0);
    r.packBuffer.assign(compressBound(static_cast<uLong>(size)), 0);
  }
}

RewindBuffer::Difference& at(RewindBuffer& r, int i) {
  return r.ring[static_cast<size_t>((r.oldest + i) % (REWIND_SNAPSHOTS - 1))];
}
const RewindBuffer::Difference& at(const RewindBuffer& r, int i) {
  return r.ring[static_cast<size_t>((r.oldest + i) % (REWIND_SNAPSHOTS - 1))];
}

void drop_oldest(RewindBuffer& r) {
  RewindBuffer::Difference& d = at(r, 0);
  r.packedBytes -= d.packed.size();
  d.packed.clear();
  r.oldest = (r.oldest + 1) % (REWIND_SNAPSHOTS - 1);
  --r.differences;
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
bool pop_newest(RewindBuffer& r) {
  if (r.differences == 0) {
    r.newestFrame = -1;
    return false;
  }
  RewindBuffer::Difference& d = at(r, r.differences - 1);
  uLongf size = static_cast<uLongf>(r.scratch.size());
  if (uncompress(r.scratch.data(), &size, d.packed.data(), static_cast<uLong>(d.packed.size())) != Z_OK ||
      size != r.scratch.size()) {
    // Never happens with streams this module made; going back no further
    // is the safe answer if it did.
    rewind_clear(r);
    return false;
  }
  xor_into(r.newest.data(), r.scratch.data(), r.newest.size());
  r.newestFrame = d.frame;
  r.packedBytes -= d.packed.size();
  d.packed.clear();
  --r.differences;
  return true;
}

}  // namespace

RewindBuffer::RewindBuffer() : ring(REWIND_SNAPSHOTS - 1) {}

void rewind_clear(RewindBuffer& r) {
  for (RewindBuffer::Difference& d : r.ring) d.packed.clear();
  r.oldest = 0;
  r.differences = 0;
  r.packedBytes = 0;
  r.newestFrame = -1;
}

void rewind_capture(RewindBuffer& r, const Machine& m) {
  if (state_size(m) == 0) return;
  ensure_buffers(r, m);
  const int frame = m.framesRendered;
  if (r.newestFrame >= 0 && frame >= r.newestFrame && frame - r.newestFrame < REWIND_INTERVAL_FRAMES) return;
  machine_state_capture(m, r.scratch.data());
  if (r.newestFrame >= 0) {
    // scratch := new XOR old, which rebuilds the old one from the new.
    xor_into(r.scratch.data(), r.newest.data(), r.newest.size());
    uLongf packedSize = static_cast<uLongf>(r.packBuffer.size());
    compress2(r.packBuffer.data(), &packedSize, r.scratch.data(), static_cast<uLong>(r.scratch.size()),
              Z_BEST_SPEED);
    if (r.differences == REWIND_SNAPSHOTS - 1) drop_oldest(r);
    while (r.differences > 0 && r.packedBytes + packedSize > REWIND_MEMORY_LIMIT) drop_oldest(r);
    RewindBuffer::Difference& d = at(r, r.differences);
    d.packed.assign(r.packBuffer.begin(), r.packBuffer.begin() + static_cast<long>(packedSize));
    d.frame = r.newestFrame;
    r.packedBytes += packedSize;
    ++r.differences;
    // Back to the new state itself.
    xor_into(r.scratch.data(), r.newest.data(), r.newest.size());
  }
  r.newest.swap(r.scratch);
  r.newestFrame = frame;
}

bool rewind_step_back(RewindBuffer& r, Machine& m) {
  if (r.newestFrame < 0) return false;
  // A snapshot taken where the machine stands is no step back.
  if (r.newestFrame >= m.framesRendered && !pop_newest(r)) return false;
  machine_state_restore(m, r.newest.data());
  pop_newest(r);
  return true;
}

int rewind_snapshot_count(const RewindBuffer& r) { return r.newestFrame < 0 ? 0 : r.differences + 1; }

int rewind_oldest_frame(const RewindBuffer& r) {
  if (r.newestFrame < 0) return -1;
  return r.differences ? at(r, 0).frame : r.newestFrame;
}

size_t rewind_memory_used(const RewindBuffer& r) {
  size_t held = r.newest.capacity() + r.scratch.capacity() + r.packBuffer.capacity();
  for (const RewindBuffer::Difference& d : r.ring) held += d.packed.capacity();
  return held;
}
