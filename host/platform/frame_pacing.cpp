// One pass of the main loop: emulate the frames the clock says are due,
// show the last of them, read the buttons.
#include "host/platform/frame_pacing.h"

#include "core/audio/sound.h"
#include "core/console/console.h"
#include "core/gpu/gpu.h"
#include "core/ws/frame_loop.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "host/common/sound_ring.h"
#include "host/platform/buttons.h"
#include "host/platform/gp2x.h"
#include "host/platform/picture_frame.h"

uint64_t tiempoActual = 0;
uint64_t tiempoAnterior = 0;
uint64_t ticks = 0;
uint64_t (*ws_timerSource)() = gp2x_timer_read;

namespace {

// One frame, its samples queued for the sound thread.
void runFrame(bool draw) {
  ws_executeLine(draw ? 1 : 0);
  ++frames_rendered;
  const Sound& sound = the_machine().sound;
  sound_ring_push(sound.frameOutput, sound.frameOutputPairs);
}

void showFrame() {
  const Display& display = the_machine().display;
  platform_frame_from_picture(gp2x_video_RGB[0].screen8, display.picture,
                              display.verticalOrientation != 0);
  gp2x_video_RGB_setLineColours(ws_gpu_frameColours(display));
  gp2x_video_RGB_flip(0);
  ++frames_displayed;
}

}  // namespace

uint32_t SWAN_Loop() {
  // Unsigned 64-bit arithmetic: the product never wraps, and a clock that
  // went backwards counts as a long stall.
  tiempoActual = ws_tickAtMs(ws_timerSource());
  ticks = tiempoActual - tiempoAnterior;
  if (ticks != 0) {
    if (ticks > WS_MAX_CATCH_UP_FRAMES) ticks = WS_MAX_CATCH_UP_FRAMES;
    // A frame limit ends the run after exactly that many frames, also when a
    // late pass of a windowed run has several frames to catch up.
    const uint64_t allowed = platform_frames_allowed();
    if (ticks > allowed) ticks = allowed;
  }
  if (ticks != 0) {
    // Drawing costs more than emulating: only the last frame due is drawn.
    for (uint64_t i = 1; i < ticks; ++i) runFrame(false);
    runFrame(true);
    showFrame();
    tiempoAnterior = tiempoActual;
  }
  const uint32_t keys = check_keys();
  ws_key = keys & kest::CONSOLE_ALL_KEYS;
  return keys & KEY_QUIT;
}

void frame_pacing_one_frame_due() {
  tiempoActual = ws_tickAtMs(ws_timerSource());
  tiempoAnterior = tiempoActual - 1;
}
