// The sample ring: a lock-free single-producer, single-consumer queue of
// stereo frames. The emulation thread appends one frame's samples (584 or
// 585) at a time; the sound thread takes whole blocks of the device's size.
#include "host/common/sound_ring.h"

#include <cstdio>
#include <cstring>

#include "core/console/console.h"

int16_t soundRing[SOUND_RING_FRAMES][2];
std::atomic<int32_t> soundRingWrite{0};
std::atomic<int32_t> soundRingRead{0};

namespace {

constexpr int BYTES_PER_FRAME = 4;  // two 16-bit samples
constexpr double MS_PER_FRAME = 1000.0 / kest::SAMPLES_PER_SECOND;

// Statistics. The producer writes producerStarted and droppedFrames, the
// consumer the rest; sound_ring_stats may read them from either thread.
std::atomic<bool> producerStarted{false};
std::atomic<long> droppedFrames{0};
std::atomic<long> underruns{0};
std::atomic<long> settledUnderruns{0};
std::atomic<long> fillSamples{0};
std::atomic<int64_t> fillSum{0};
std::atomic<int32_t> settledMaxFill{0};
std::atomic<int64_t> framesSinceStart{0};  // device time since the first queued frame

int32_t fill_level(int32_t wr, int32_t rd) {
  if (wr == rd) return 0;
  return wr > rd ? wr - rd : wr - rd + SOUND_RING_FRAMES;
}

int32_t next_index(int32_t i) { return i + 1 == SOUND_RING_FRAMES ? 0 : i + 1; }

void record_consumer_view(int32_t fill, int n, bool silent) {
  if (!producerStarted.load(std::memory_order_acquire)) return;
  const int64_t before = framesSinceStart.fetch_add(n, std::memory_order_relaxed);
  const bool settled = before >= static_cast<int64_t>(kest::SAMPLES_PER_SECOND);
  fillSum.fetch_add(fill, std::memory_order_relaxed);
  fillSamples.fetch_add(1, std::memory_order_relaxed);
  if (silent) {
    underruns.fetch_add(1, std::memory_order_relaxed);
    if (settled) settledUnderruns.fetch_add(1, std::memory_order_relaxed);
  }
  if (settled && fill > settledMaxFill.load(std::memory_order_relaxed)) {
    settledMaxFill.store(fill, std::memory_order_relaxed);
  }
}

}  // namespace

void sound_ring_reset() {
  // The sound thread is still paused here, so resetting its index is safe.
  soundRingRead.store(0, std::memory_order_relaxed);
  soundRingWrite.store(0, std::memory_order_relaxed);
  std::memset(soundRing, 0, sizeof soundRing);
  producerStarted.store(false, std::memory_order_relaxed);
  droppedFrames.store(0, std::memory_order_relaxed);
  underruns.store(0, std::memory_order_relaxed);
  settledUnderruns.store(0, std::memory_order_relaxed);
  fillSamples.store(0, std::memory_order_relaxed);
  fillSum.store(0, std::memory_order_relaxed);
  settledMaxFill.store(0, std::memory_order_relaxed);
  framesSinceStart.store(0, std::memory_order_relaxed);
}

void sound_ring_push(const int16_t (*frames)[2], int n) {
  const int32_t w0 = soundRingWrite.load(std::memory_order_relaxed);
  // Acquired before writing: the entries about to be overwritten are ones
  // the consumer has finished copying out.
  const int32_t rd = soundRingRead.load(std::memory_order_acquire);
  // The block is written as at most two runs that do not cross the end of
  // the ring, so the copy loop has no wrap test and can work on several
  // samples at a time.
  int32_t w = w0;
  for (int i = 0; i < n;) {
    const int run = SOUND_RING_FRAMES - w < n - i ? SOUND_RING_FRAMES - w : n - i;
    std::memcpy(soundRing + w, frames + i, static_cast<size_t>(run) * BYTES_PER_FRAME);
    i += run;
    w = next_index(w + run - 1);
  }
  // The level before this block decides: at half full or more the block is
  // dropped whole. Keeping the
  // queue under half the ring also keeps the block just written clear of
  // entries still waiting to be played.
  if (w0 != rd && fill_level(w0, rd) >= SOUND_RING_DROP_LEVEL) {
    droppedFrames.fetch_add(n, std::memory_order_relaxed);
    return;
  }
  soundRingWrite.store(w, std::memory_order_release);
  producerStarted.store(true, std::memory_order_release);
}

void sound_ring_drop_queued() {
  soundRingWrite.store(soundRingRead.load(std::memory_order_acquire), std::memory_order_release);
}

int sound_ring_fill() {
  return fill_level(soundRingWrite.load(std::memory_order_acquire),
                    soundRingRead.load(std::memory_order_acquire));
}

void sound_ring_take(void* buffer, int n) {
  if (n <= 0) return;
  auto* const out = static_cast<int16_t*>(buffer);

  const int32_t rd = soundRingRead.load(std::memory_order_relaxed);
  const int32_t wr = soundRingWrite.load(std::memory_order_acquire);
  const int32_t fill = fill_level(wr, rd);
  // Only whole blocks are played; a short queue waits for the next call.
  const bool silent = fill < n;
  record_consumer_view(fill, n, silent);
  if (silent) {
    std::memset(out, 0, static_cast<size_t>(n) * BYTES_PER_FRAME);
    return;
  }

  const int32_t first = SOUND_RING_FRAMES - rd < n ? SOUND_RING_FRAMES - rd : n;
  std::memcpy(out, soundRing[rd], static_cast<size_t>(first) * BYTES_PER_FRAME);
  if (first < n) {
    std::memcpy(out + 2 * first, soundRing[0], static_cast<size_t>(n - first) * BYTES_PER_FRAME);
  }
  soundRingRead.store((rd + n) % SOUND_RING_FRAMES, std::memory_order_release);
}

SoundRingStats sound_ring_stats() {
  const long samples = fillSamples.load(std::memory_order_relaxed);
  const double averageFill =
      samples ? static_cast<double>(fillSum.load(std::memory_order_relaxed)) / samples : 0.0;
  return {underruns.load(std::memory_order_relaxed),
          droppedFrames.load(std::memory_order_relaxed), averageFill * MS_PER_FRAME,
          settledUnderruns.load(std::memory_order_relaxed),
          settledMaxFill.load(std::memory_order_relaxed) * MS_PER_FRAME};
}

void sound_ring_report() {
  const SoundRingStats s = sound_ring_stats();
  std::fprintf(stderr,
               "sound: %ld underruns (%ld after the first second), %ld dropped frames, "
               "average fill %.1f ms (at most %.1f ms after the first second)\n",
               s.underruns, s.settledUnderruns, s.droppedFrames, s.averageFillMs,
               s.settledMaxFillMs);
}
