// One pass of the main loop: emulate the frames the clock says are due,
// show the last of them, read the buttons.
#include "host/platform/frame_pacing.h"

#include "core/console/console.h"
#include "host/common/run_console.h"
#include "host/common/sound_ring.h"
#include "host/platform/buttons.h"
#include "host/platform/picture_frame.h"
#include "host/platform/platform.h"

uint64_t tiempoActual = 0;
uint64_t tiempoAnterior = 0;
uint64_t ticks = 0;
uint64_t (*pacing_clock)() = platform_clock_ms;

namespace {

uint64_t samplesQueued = 0;

// One frame, its samples queued for the sound thread.
void runFrame(kest::Console& console, bool draw) {
  console.runFrame(draw);
  const std::span<const int16_t> samples = console.samples();
  const int pairs = static_cast<int>(samples.size() / 2);
  sound_ring_push(reinterpret_cast<const int16_t(*)[2]>(samples.data()), pairs);
  samplesQueued += static_cast<uint64_t>(pairs);
}

void showFrame(const kest::Console& console) {
  platform_set_line_colours(console.frameColours());
  platform_show_picture(reinterpret_cast<const uint8_t(*)[PICTURE_WIDTH]>(console.pictureIndices()),
                        console.verticalCartridge());
}

}  // namespace

uint32_t SWAN_Loop() {
  // Unsigned 64-bit arithmetic: the product never wraps, and a clock that
  // went backwards counts as a long stall.
  tiempoActual = tick_at_ms(pacing_clock());
  ticks = tiempoActual - tiempoAnterior;
  if (ticks != 0) {
    if (ticks > MAX_CATCH_UP_FRAMES) ticks = MAX_CATCH_UP_FRAMES;
    // A frame limit ends the run after exactly that many frames, also when a
    // late pass of a windowed run has several frames to catch up.
    const uint64_t allowed = platform_frames_allowed();
    if (ticks > allowed) ticks = allowed;
  }
  kest::Console& console = run_console();
  if (ticks != 0) {
    // Drawing costs more than emulating: only the last frame due is drawn.
    for (uint64_t i = 1; i < ticks; ++i) runFrame(console, false);
    runFrame(console, true);
    showFrame(console);
    tiempoAnterior = tiempoActual;
  }
  const uint32_t keys = check_keys();
  console.setKeys(keys & kest::CONSOLE_ALL_KEYS);
  return keys & KEY_QUIT;
}

uint64_t frame_pacing_samples_queued() { return samplesQueued; }

void frame_pacing_one_frame_due() {
  tiempoActual = tick_at_ms(pacing_clock());
  tiempoAnterior = tiempoActual - 1;
}
