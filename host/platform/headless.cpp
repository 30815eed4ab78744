// The headless backend: no window and no sound card. Its clock is virtual:
// every pass of the frame loop sees exactly one frame tick (1/75.47 s), so N passes
// emulate N frames, deterministically and as fast as the host allows. A
// virtual sound device on the same clock takes the samples the machine made
// in the pass (a frame's 584 or 585 stereo frames at 44100 Hz) from the
// ring after it.
#include "core/console/console.h"
#include "host/platform/backend.h"
#include "host/platform/frame_pacing.h"

namespace {

// Starts at one so that the very first pass already has a frame due (the
// frame loop starts from a tick count of 0).
uint64_t virtualTick = 1;
uint64_t samplesPlayed = 0;

bool headless_open(char*, int) {
  virtualTick = 1;
  samplesPlayed = frame_pacing_samples_queued();
  return true;
}

void headless_close() {}

// The tick's start rounded up to a whole millisecond: the frame loop's
// conversion gives back the tick.
uint64_t headless_timer_read() { return first_ms_of_tick(virtualTick); }

uint32_t headless_read_buttons() { return 0; }

void headless_end_of_pass() {
  static int16_t block[kest::MAX_SAMPLE_PAIRS_PER_FRAME * 2];
  const uint64_t made = frame_pacing_samples_queued();
  while (samplesPlayed < made) {
    const uint64_t left = made - samplesPlayed;
    const int n = left < kest::MAX_SAMPLE_PAIRS_PER_FRAME ? static_cast<int>(left) : kest::MAX_SAMPLE_PAIRS_PER_FRAME;
    platform_sound_block(block, n);
    samplesPlayed += static_cast<uint64_t>(n);
  }
  ++virtualTick;
}

void headless_show(const uint8_t*, const LineColours&) {}

}  // namespace

const PlatformBackend headless_backend = {
    "headless", headless_open, headless_close, headless_timer_read,
    headless_read_buttons, headless_end_of_pass, headless_show,
};
